// Looking at a tree by path over the POSIX calls; also the browser's (emscripten's file system
// takes the same calls).
#include "os/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace os {
namespace {

NameKind KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return NameKind::Link;
  if (S_ISDIR(mode)) return NameKind::Folder;
  return S_ISREG(mode) ? NameKind::File : NameKind::Other;
}

// The entry's own type saves a stat call per item where the file system fills it in.
NameKind KindOf(int folder, const dirent& item) {
  switch (item.d_type) {
    case DT_LNK: return NameKind::Link;
    case DT_DIR: return NameKind::Folder;
    case DT_REG: return NameKind::File;
    case DT_UNKNOWN: break;  // file systems that do not say: ask
    default: return NameKind::Other;
  }
  struct stat info;
  // An item that can no longer be looked at counts as Other; a link is reported as itself, as
  // DT_LNK would be.
  return fstatat(folder, item.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? KindOf(info.st_mode)
                                                                        : NameKind::Other;
}

}  // namespace

// Follows links, so Kind tells of the target and is never Link; a dangling link gives false with
// facts reset. Volume and Index together identify the file.
bool LookAt(const std::string& path, PathFacts& facts) {
  facts = {};
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  facts.Kind = KindOf(info.st_mode);
  facts.Size = static_cast<std::int64_t>(info.st_size);
  facts.Volume = static_cast<std::uint64_t>(info.st_dev);
  facts.Index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

// On a read error the items read so far stay in the list, sorted, though the result is false.
bool ListFolder(const std::string& path, std::vector<FolderItem>& items) {
  items.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* folder = fdopendir(fd);
  if (folder == nullptr) {
    // close() may change errno, so the cause is kept for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  // readdir tells its failure only through errno.
  errno = 0;
  while (const dirent* item = readdir(folder)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") items.push_back({name, KindOf(fd, *item)});
    // KindOf's fstatat may have set errno, which would pass for a readdir failure at the loop's
    // end.
    errno = 0;
  }
  const int error = errno;
  closedir(folder);  // closes fd too
  errno = error;
  std::sort(items.begin(), items.end(),
            [](const FolderItem& a, const FolderItem& b) { return a.Name < b.Name; });
  return error == 0;
}

std::filesystem::path StreamPath(const std::string& path) { return path; }

}  // namespace os
