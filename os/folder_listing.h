// A tree the user named, looked at by path in the native spelling (os/native_path.h): what
// stands at a path, which file or folder it is, and the names in a folder. For the tools that
// read what the user names (sdfpack's inputs), at any depth the system holds: on Windows the
// calls take the long form where the plain ones would refuse a path (os/win32/wide_path.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "os/folder.h"

namespace os {

struct PathFacts {
  NameKind Kind = NameKind::None;  // never Link
  std::int64_t Size = 0;  // a file's bytes
  // Which file or folder it is: equal for two names of one (a followed link and its target).
  std::uint64_t Volume = 0, Index = 0;
};

// What stands at path, a link followed (ListFolder tells links). False when nothing does or
// the system cannot tell (LastErrorCode says why).
bool LookAt(const std::string& path, PathFacts& facts);

struct FolderItem {
  std::string Name;  // native spelling
  NameKind Kind;     // of the name itself: a link is Link, whatever it leads to
};

// The names in the folder at path but "." and "..", sorted by their bytes. False when the
// folder cannot be read to its end (LastErrorCode says why).
bool ListFolder(const std::string& path, std::vector<FolderItem>& items);

// path as the standard library's streams open it: on Windows in the long form where needed.
std::filesystem::path StreamPath(const std::string& path);

}  // namespace os
