// A folder held open, below which names are looked at, made, renamed and removed one step at
// a time, never through a link.
//
// Every call is relative to the folder's descriptor or handle (openat, mkdirat, renameat,
// unlinkat on POSIX; NtCreateFile with a root directory and FileRenameInformation on Windows)
// and no step follows a link, so a folder swapped for a link after it was opened cannot lead a
// write elsewhere.
// Names are single path elements in Windows-1252 (os/file.h), never holding a separator.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "os/file.h"

namespace os {

enum class NameKind { None, File, Folder, Link, Other };

class Folder {
 public:
  Folder() = default;  // none: IsOpen is false
  // The folder at path, a link at path followed: the caller's own choice of folder.
  static Folder Open(const std::string& path);
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool IsOpen() const { return open_; }
  // The program path it was reached by, ending in a backslash.
  const std::string& Path() const { return path_; }

  // What stands at name, a link seen as itself.
  NameKind Look(const std::string& name) const;
  // The folder name inside this one, made first when nothing stands there and create is set.
  // Not open when a link, a file or nothing stands there (Look tells which) or on failure.
  Folder Child(const std::string& name, bool create) const;
  // A new empty file where nothing stands (a link there included), open for reading and
  // writing; kInvalidHandle when anything stands there or on failure.
  FileHandle CreateNew(const std::string& name) const;
  // The file from takes the name to. With replace, a file or link at to is replaced as a name
  // (never followed); without, the rename fails when anything stands at to.
  bool Rename(const std::string& from, const std::string& to, bool replace) const;
  // Removes the file or link name (not a folder).
  bool Remove(const std::string& name) const;

 private:
  Folder(std::intptr_t handle, std::string path)
      : handle_(handle), path_(std::move(path)), open_(true) {}
  void Close();

  std::intptr_t handle_ = -1;  // the descriptor on POSIX, the HANDLE on Windows
  std::string path_;
  bool open_ = false;
};

}  // namespace os
