/*
 * Defines read() in the test program itself, so calls reach this one; reads of the file whose
 * inode Watch stored may fail or be counted, and the rest go on to the real function.
 */
#include "tests/native/watched_reads.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace sdf::test {

WatchedReads watchedReads;

void WatchedReads::Watch(const std::filesystem::path& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot watch " + path.string());
  BadFrom = 0;
  BadTo = 0;
  Counted = -1;
  CountedReads = 0;
  // Stored last: a nonzero inode turns the checks in read() on.
  Inode = info.st_ino;
}

}  // namespace sdf::test

// The platform layer's reads go through here in this test program.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  sdf::test::WatchedReads& watched = sdf::test::watchedReads;
  if (watched.Inode != 0 && count != 0) {
    struct stat info;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && fstat(fd, &info) == 0 && info.st_ino == watched.Inode) {
      const off_t end = at + static_cast<off_t>(count);
      // Both ranges are half open: with BadFrom 4096 and BadTo 8192, 4096 bytes from 0 pass, 4097
      // fail.
      if (at < watched.BadTo && end > watched.BadFrom) {
        errno = EIO;
        return -1;
      }
      if (at <= watched.Counted && watched.Counted < end) ++watched.CountedReads;
    }
  }
  return real(fd, buffer, count);
}
