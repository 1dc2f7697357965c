/*
 * Moves an open folder between objects, clearing the source's flag so that one object owns the
 * handle.
 */
#include "os/folder.h"

namespace os {

Folder::~Folder() { Close(); }

Folder::Folder(Folder&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)), open_(other.open_) {
  other.open_ = false;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    // Releases the handle about to be overwritten.
    Close();
    handle_ = other.handle_;
    path_ = std::move(other.path_);
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

}  // namespace os
