// Folders by path: Windows' documented calls take whole paths, so each step looks for a link
// by name first (IsLink) and makes or replaces names with the calls that never follow one at
// the final name (CreateFile with CREATE_NEW, MoveFileEx). Paths go through the wide calls
// (os/win32/wide_path.h).
#include "os/folder.h"

#include <windows.h>

#include "os/native_path.h"
#include "os/internal/native_prefix.h"
#include "os/system.h"
#include "os/win32/wide_path.h"

namespace os {
namespace {

// The path of name in folder. A name the program spelling cannot hold comes as a native prefix
// of its own (os/native_path.h): then the whole path becomes one.
std::string Joined(const std::string& folder, const std::string& name) {
  std::string native, rest;
  if (SplitNativePrefix(name, native, rest) != PrefixKind::Native || !rest.empty()) {
    return folder + name;
  }
  return NativePrefix(NativeText(folder) + native);
}

}  // namespace

Folder Folder::Open(const std::string& path) {
  const std::string folder = WithBackslash(path);
  return FolderExists(folder) ? Folder(0, folder) : Folder();
}

void Folder::Close() { open_ = false; }

NameKind Folder::Look(const std::string& name) const {
  const std::string path = Joined(path_, name);
  const DWORD attributes = GetFileAttributesW(WidePath(path).Get());
  if (!open_ || attributes == INVALID_FILE_ATTRIBUTES) return NameKind::None;
  if (IsLink(path)) return NameKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::Folder : NameKind::File;
}

Folder Folder::Child(const std::string& name, bool create) const {
  if (!open_) return {};
  const std::string path = Joined(path_, name);
  NameKind kind = Look(name);
  if (kind == NameKind::None && create) {
    CreateDirectoryW(WidePath(path).Get(), nullptr);
    kind = Look(name);
  }
  return kind == NameKind::Folder ? Folder(0, path + '\\') : Folder();
}

FileHandle Folder::CreateNew(const std::string& name) const {
  if (!open_) return kInvalidHandle;
  HANDLE handle = CreateFileW(WidePath(Joined(path_, name)).Get(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return reinterpret_cast<FileHandle>(handle);
}

bool Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
  return open_ && MoveFileExW(WidePath(Joined(path_, from)).Get(), WidePath(Joined(path_, to)).Get(),
                              replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool Folder::Remove(const std::string& name) const {
  return open_ && DeleteFileW(WidePath(Joined(path_, name)).Get()) != 0;
}

}  // namespace os
