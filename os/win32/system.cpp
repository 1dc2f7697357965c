// The rest of the platform layer over kernel32, through the ANSI entry points: every path and
// text is a Windows-1252 byte string.
#include "os/system.h"

#include <windows.h>

#include <string>

#include "os/folder_chain.h"
#include "os/win32/reparse_tag.h"

namespace os {
namespace {

// Calls fill(buffer, size) until the text fits: the API returns the length written, or the
// size it needs when the buffer is too small (both conventions end the same way here).
template <typename Fill>
std::string GrowingText(Fill fill) {
  std::string text(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = fill(&text[0], static_cast<DWORD>(text.size()));
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(text.size() * 2 > length ? text.size() * 2 : length + 1);
  }
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Removes one name: a folder with everything in it, or a file; a reparse point (a symbolic
// link, a junction, a mount point) as itself, so that what it points at stays untouched.
bool RemoveName(const std::string& path);

bool RemoveChildren(const std::string& folder) {
  WIN32_FIND_DATAA item;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &item);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool removed = true;
  do {
    const std::string name = item.cFileName;
    if (name != "." && name != "..") removed = RemoveName(folder + "\\" + name) && removed;
  } while (FindNextFileA(search, &item));
  FindClose(search);
  return removed;
}

bool RemoveName(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // DeleteFileA refuses a read-only file; what an earlier run left goes all the same.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;
  if (!IsLink(path) && !RemoveChildren(path)) return false;
  return RemoveDirectoryA(path.c_str()) != 0;
}

}  // namespace

std::string ModulePath() {
  // GetModuleFileNameA truncates silently and returns the buffer size then; grow until not.
  return GrowingText([](char* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer, size);
    return length == size ? size : length;
  });
}

std::string CurrentFolder() {
  return GrowingText([](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); });
}

std::string TempFolder() {
  return GrowingText([](char* buffer, DWORD size) { return GetTempPathA(size, buffer); });
}

std::string CreateTempFile(const std::string& prefix) {
  const std::string folder = TempFolder();
  if (folder.empty()) return {};
  char name[MAX_PATH];
  // Unique number 0: Windows picks the number and creates the empty file.
  if (GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, name) == 0) return {};
  return name;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const std::string& path) {
  std::string name = path;
  while (name.size() > 3 && name.back() == '\\') name.pop_back();
  const DWORD attributes = Attributes(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  // The search data is where the API hands out a reparse point's tag without opening it.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  return ReparseTagIsLink(found.dwReserved0);
}

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool EmptyFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  const DWORD attributes = Attributes(folder);
  const bool realFolder = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(folder);
  if (realFolder) return RemoveChildren(folder);
  // A link or a file in the folder's place goes as a name; then the folder is made.
  if (attributes != INVALID_FILE_ATTRIBUTES && !RemoveName(folder)) return false;
  return CreateFolders(path);
}

std::int64_t FreeSpace(const std::string& path) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(path.c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<std::int64_t>(available.QuadPart);
}

bool TextEqualsIgnoreCase(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                        static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace os
