// Looking at a tree by path over the wide calls, every path in the long form where the plain
// calls would refuse it (WidePath), so that a tree deeper than MAX_PATH is read to its end.
#include "os/folder_listing.h"

#include <windows.h>

#include <algorithm>

#include "os/win32/reparse_tag.h"
#include "os/win32/wide_path.h"

namespace os {
namespace {

NameKind KindOf(DWORD attributes, DWORD tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && ReparseTagIsLink(tag)) return NameKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NameKind::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) ? NameKind::Other : NameKind::File;
}

std::string Utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], size, nullptr, nullptr);
  bytes.pop_back();  // the terminator
  return bytes;
}

WidePath SystemForm(const std::string& path) { return WidePath::OfUtf8(path, true); }

}  // namespace

bool LookAt(const std::string& path, PathFacts& facts) {
  facts = {};
  const WidePath wide = SystemForm(path);
  if (wide.Empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Attributes alone would give a link's own size; the handle is what the link leads to.
  HANDLE handle = CreateFileW(wide.Get(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool told = GetFileInformationByHandle(handle, &info);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!told) {
    SetLastError(error);
    return false;
  }
  // What a link led to may be a reparse point of another kind (a cloud placeholder): data.
  facts.Kind = KindOf(info.dwFileAttributes & ~FILE_ATTRIBUTE_REPARSE_POINT, 0);
  facts.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  facts.Volume = info.dwVolumeSerialNumber;
  facts.Index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool ListFolder(const std::string& path, std::vector<FolderItem>& items) {
  items.clear();
  WidePath pattern = SystemForm(path);
  pattern.TrimSeparators();
  if (pattern.Empty() || !pattern.Append(L"\\*")) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.Get(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root has no "." to find: empty.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const wchar_t* name = found.cFileName;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
    // The search data is where the API hands out a reparse point's tag without opening it.
    items.push_back({Utf8Of(name), KindOf(found.dwFileAttributes, found.dwReserved0)});
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  std::sort(items.begin(), items.end(),
            [](const FolderItem& a, const FolderItem& b) { return a.Name < b.Name; });
  if (error == ERROR_NO_MORE_FILES) return true;
  SetLastError(error);
  return false;
}

std::filesystem::path StreamPath(const std::string& path) {
  const WidePath wide = SystemForm(path);
  return wide.Empty() ? std::filesystem::u8path(path) : std::filesystem::path(wide.Get());
}

}  // namespace os
