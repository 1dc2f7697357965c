// File handles over POSIX descriptors. The descriptor is carried as an intptr_t; open() fails
// with -1, which is kInvalidHandle.
#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "os/internal/open_mode.h"
#include "os/posix/native_path.h"

namespace os {
namespace {

int ToDescriptor(FileHandle file) { return static_cast<int>(file); }

bool IsValid(FileHandle file) { return file >= 0; }

// The open flags of a mode; false for bits outside the mode table. The sharing bits have no
// POSIX meaning (there are no mandatory locks to take), so they are checked and dropped: two
// openers of one file both succeed here where Windows might refuse the second.
bool OpenFlags(std::uint16_t mode, int& flags) {
  static const int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  unsigned access, share;
  if (!SplitOpenMode(mode, access, share)) return false;
  flags = kAccess[access];
  return true;
}

}  // namespace

FileHandle FileOpen(const std::string& path, std::uint16_t mode) {
  const bool creates = mode == ModeCreate || mode == ModeCreateNew;
  int flags = O_RDWR | O_CREAT | (mode == ModeCreate ? O_TRUNC : O_EXCL);
  if (mode == ModeTemporary) {
    flags = O_RDWR;
  } else if (!creates && !OpenFlags(mode, flags)) {
    return kInvalidHandle;
  }
  const std::string native = NativePath(path);
  int fd;
  do {
    fd = ::open(native.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidHandle;
  // open() reads a folder; CreateFileA refuses one, and so do we. An open for writing cannot
  // be one (open() fails with EISDIR), so only a reading open needs the look.
  struct stat info;
  if ((flags & O_ACCMODE) == O_RDONLY && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(fd);
    return kInvalidHandle;
  }
  // The open descriptor keeps the file; without a name nothing can outlive the process.
  if (mode == ModeTemporary) ::unlink(native.c_str());
  return fd;
}

std::int32_t FileRead(FileHandle file, void* buffer, std::int32_t count) {
  if (!IsValid(file) || count <= 0) return 0;
  ssize_t got;
  do {
    got = ::read(ToDescriptor(file), buffer, static_cast<std::size_t>(count));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<std::int32_t>(got);
}

std::int32_t FileWrite(FileHandle file, const void* buffer, std::int32_t count) {
  if (!IsValid(file) || count <= 0) return 0;
  // write() may take less than asked (signals, pipes); callers expect all or a short count
  // only when the disk is full, so go on until a call makes no progress.
  const char* bytes = static_cast<const char*>(buffer);
  std::int32_t total = 0;
  while (total < count) {
    const ssize_t put =
        ::write(ToDescriptor(file), bytes + total, static_cast<std::size_t>(count - total));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    total += static_cast<std::int32_t>(put);
  }
  return total;
}

std::int32_t FileSeek(FileHandle file, std::int32_t offset, std::uint16_t origin) {
  if (!IsValid(file)) return -1;
  const int fd = ToDescriptor(file);
  // The target is worked out before moving, so that a seek whose result would not fit in
  // 32 bits fails without moving, as SetFilePointer does.
  off_t target;
  switch (origin) {
    case SeekBegin:
      target = offset;
      break;
    case SeekCurrent: {
      const off_t current = ::lseek(fd, 0, SEEK_CUR);
      if (current < 0) return -1;
      if (offset == 0) return current > INT32_MAX ? -1 : static_cast<std::int32_t>(current);
      target = current + offset;
      break;
    }
    case SeekEnd: {
      struct stat info;
      if (::fstat(fd, &info) != 0) return -1;
      target = info.st_size + offset;
      break;
    }
    default:
      return -1;
  }
  if (target < 0 || target > INT32_MAX) return -1;
  const off_t result = ::lseek(fd, target, SEEK_SET);
  return result < 0 ? -1 : static_cast<std::int32_t>(result);
}

bool FileSetEnd(FileHandle file) {
  if (!IsValid(file)) return false;
  const off_t position = ::lseek(ToDescriptor(file), 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(ToDescriptor(file), position) == 0;
}

void FileClose(FileHandle file) {
  // Not retried on EINTR: on Linux the descriptor is gone whatever close() says.
  if (IsValid(file)) ::close(ToDescriptor(file));
}

}  // namespace os
