// Folders over descriptors: every step is an *at call relative to the folder's descriptor,
// and none follows a link (O_NOFOLLOW, AT_SYMLINK_NOFOLLOW, O_EXCL).
#include "os/folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/native_path.h"
#include "os/system.h"

namespace os {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// Without replacing: the kernel's own refusal where the file system has it; else a second
// link made (which fails where anything stands) and the first removed. A file system with
// neither (FAT) is left a look and a rename, which a swap in between could beat.
bool RenameNoReplace(int fd, const char* from, const char* to) {
  if (::renameat2(fd, from, fd, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::linkat(fd, from, fd, to, 0) == 0) {
    ::unlinkat(fd, from, 0);  // the file stands under to already
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  struct stat info;
  if (::fstatat(fd, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(fd, from, fd, to) == 0;
}

}  // namespace

Folder Folder::Open(const std::string& path) {
  const int fd = ::open(NativePath(path).c_str(), kFolderFlags);
  return fd < 0 ? Folder() : Folder(fd, WithBackslash(path));
}

void Folder::Close() {
  if (open_) ::close(Fd(handle_));
  open_ = false;
}

NameKind Folder::Look(const std::string& name) const {
  struct stat info;
  if (!open_ || ::fstatat(Fd(handle_), NativePath(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return NameKind::None;
  }
  if (S_ISLNK(info.st_mode)) return NameKind::Link;
  if (S_ISDIR(info.st_mode)) return NameKind::Folder;
  return S_ISREG(info.st_mode) ? NameKind::File : NameKind::Other;
}

Folder Folder::Child(const std::string& name, bool create) const {
  if (!open_) return {};
  const std::string native = NativePath(name);
  // O_NOFOLLOW with O_DIRECTORY refuses a link to a folder as well as a file.
  int fd = ::openat(Fd(handle_), native.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT && create) {
    // Another run may make it in between: then it is opened like any folder that stands.
    if (::mkdirat(Fd(handle_), native.c_str(), 0777) == 0 || errno == EEXIST) {
      fd = ::openat(Fd(handle_), native.c_str(), kFolderFlags | O_NOFOLLOW);
    }
  }
  return fd < 0 ? Folder() : Folder(fd, path_ + name + '\\');
}

FileHandle Folder::CreateNew(const std::string& name) const {
  if (!open_) return kInvalidHandle;
  int fd;
  do {
    fd = ::openat(Fd(handle_), NativePath(name).c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kInvalidHandle : fd;
}

bool Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
  if (!open_) return false;
  const std::string nativeFrom = NativePath(from);
  const std::string nativeTo = NativePath(to);
  // renameat replaces a link at to as a name; it never follows one.
  if (replace) return ::renameat(Fd(handle_), nativeFrom.c_str(), Fd(handle_), nativeTo.c_str()) == 0;
  return RenameNoReplace(Fd(handle_), nativeFrom.c_str(), nativeTo.c_str());
}

bool Folder::Remove(const std::string& name) const {
  return open_ && ::unlinkat(Fd(handle_), NativePath(name).c_str(), 0) == 0;
}

}  // namespace os
