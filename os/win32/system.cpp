// The rest of the platform layer over kernel32. Paths go through the wide entry points
// (os/win32/wide_path.h); texts are Windows-1252 byte strings for the ANSI ones.
#include "os/system.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "os/folder_chain.h"
#include "os/internal/temp_name.h"
#include "os/win32/reparse_tag.h"
#include "os/win32/wide_path.h"

namespace os {
namespace {

// A path the system writes into a buffer: fill returns the length written, or the size it
// needs when the buffer is too small; the longest path the system has fits.
std::string SystemPath(DWORD (*fill)(wchar_t* buffer, DWORD size)) {
  constexpr DWORD kLongest = 32768;
  std::wstring buffer(kLongest, L'\0');
  const DWORD length = fill(buffer.data(), kLongest);
  if (length == 0 || length >= kLongest) return {};
  return ProgramPathOfWide(buffer.c_str(), static_cast<int>(length));
}

DWORD Attributes(const WidePath& path) { return GetFileAttributesW(path.Get()); }

// A name itself, not what it leads to, is a link: the reparse tag decides (reparse_tag.h).
bool IsLinkName(const WidePath& name) {
  const DWORD attributes = Attributes(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  // The search data is where the API hands out a reparse point's tag without opening it.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(name.Get(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  return ReparseTagIsLink(found.dwReserved0);
}

// Removes one name: a folder with everything in it, or a file; a reparse point (a symbolic
// link, a junction, a mount point) as itself, so that what it points at stays untouched.
bool RemoveName(const WidePath& path);

bool RemoveChildren(const WidePath& folder) {
  WidePath pattern = folder;
  if (!pattern.Append(L"\\*")) return false;
  WIN32_FIND_DATAW item;
  HANDLE search = FindFirstFileW(pattern.Get(), &item);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool removed = true;
  do {
    if (std::wcscmp(item.cFileName, L".") == 0 || std::wcscmp(item.cFileName, L"..") == 0) continue;
    WidePath child = folder;
    removed = child.Append(L"\\") && child.Append(item.cFileName) && RemoveName(child) && removed;
  } while (FindNextFileW(search, &item));
  FindClose(search);
  return removed;
}

bool RemoveName(const WidePath& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // DeleteFile refuses a read-only file; what an earlier run left goes all the same.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.Get(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.Get()) != 0;
  if (!IsLinkName(path) && !RemoveChildren(path)) return false;
  return RemoveDirectoryW(path.Get()) != 0;
}


}  // namespace

std::string ModulePath() {
  return SystemPath([](wchar_t* buffer, DWORD size) {
    // A path that does not fit comes back cut, with the whole size as its length.
    return GetModuleFileNameW(nullptr, buffer, size);
  });
}

std::string CurrentFolder() {
  return SystemPath([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

std::string TempFolder() {
  return SystemPath([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::string CreateTempFile(const std::string& prefix) {
  const std::string folder = TempFolder();
  if (folder.empty()) return {};
  wchar_t name[MAX_PATH];
  // Unique number 0: Windows picks the number and creates the empty file.
  if (GetTempFileNameW(WidePath(folder).Get(), WidePath(prefix).Get(), 0, name) == 0) return {};
  return ProgramPathOfWide(name);
}

FileHandle CreateOpenTempFile(const std::string& prefix, std::string& path) {
  const std::string folder = TempFolder();
  if (folder.empty()) return kInvalidHandle;
  // GetTempFileName's names, numbered on from the tick count as it does, but the file is made
  // open, the way ModeTemporary opens one: one call where GetTempFileName and a second open
  // take two, and as many closes.
  const std::string stem = folder + prefix.substr(0, 3);
  unsigned number = GetTickCount() & 0xFFFF;
  for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt, number = (number + 1) & 0xFFFF) {
    if (number == 0) continue;
    path = stem + TempFileSuffix(number);
    HANDLE file = CreateFileW(WidePath(path).Get(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) return reinterpret_cast<FileHandle>(file);
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  path.clear();
  return kInvalidHandle;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(WidePath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(WidePath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const std::string& path) {
  WidePath name(path);
  name.TrimSeparators();
  return IsLinkName(name);
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(WidePath(path).Get(), nullptr) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidePath(path).Get()) != 0; }

bool EmptyFolder(const std::string& path) {
  WidePath folder(path);
  folder.TrimSeparators();
  const DWORD attributes = Attributes(folder);
  const bool realFolder = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkName(folder);
  if (realFolder) return RemoveChildren(folder);
  // A link or a file in the folder's place goes as a name; then the folder is made.
  if (attributes != INVALID_FILE_ATTRIBUTES && !RemoveName(folder)) return false;
  return CreateFolders(path);
}

std::int64_t FreeSpace(const std::string& path) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(WidePath(path).Get(), &available, nullptr, nullptr)) return -1;
  return static_cast<std::int64_t>(available.QuadPart);
}

bool UserLanguageIsGerman() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN; }

bool TextEqualsIgnoreCase(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                        static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace os
