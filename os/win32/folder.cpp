// Folders by path: Windows' documented calls take whole paths, so each step looks for a link
// by name first (IsLink) and makes or replaces names with the calls that never follow one at
// the final name (CreateFileA with CREATE_NEW, MoveFileExA).
#include "os/folder.h"

#include <windows.h>

#include "os/system.h"

namespace os {

Folder Folder::Open(const std::string& path) {
  std::string folder = path;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return FolderExists(folder) ? Folder(0, folder) : Folder();
}

void Folder::Close() { open_ = false; }

NameKind Folder::Look(const std::string& name) const {
  const std::string path = path_ + name;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (!open_ || attributes == INVALID_FILE_ATTRIBUTES) return NameKind::None;
  if (IsLink(path)) return NameKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::Folder : NameKind::File;
}

Folder Folder::Child(const std::string& name, bool create) const {
  if (!open_) return {};
  const std::string path = path_ + name;
  NameKind kind = Look(name);
  if (kind == NameKind::None && create) {
    CreateDirectoryA(path.c_str(), nullptr);
    kind = Look(name);
  }
  return kind == NameKind::Folder ? Folder(0, path + '\\') : Folder();
}

FileHandle Folder::CreateNew(const std::string& name) const {
  if (!open_) return kInvalidHandle;
  HANDLE handle = CreateFileA((path_ + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return reinterpret_cast<FileHandle>(handle);
}

bool Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
  return open_ && MoveFileExA((path_ + from).c_str(), (path_ + to).c_str(),
                              replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool Folder::Remove(const std::string& name) const {
  return open_ && DeleteFileA((path_ + name).c_str()) != 0;
}

}  // namespace os
