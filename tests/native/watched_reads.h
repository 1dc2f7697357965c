// Reads of one file, watched in this test program through the platform layer's read(): a bad
// stretch that fails every read touching it with EIO, as a failing disk does, and a count of
// the reads that take in one offset. Off while Inode is 0.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>

namespace sdf::test {

struct WatchedReads {
  std::atomic<ino_t> Inode{0};
  std::atomic<off_t> BadFrom{0}, BadTo{0};  // empty: no read fails
  std::atomic<off_t> Counted{-1};           // negative: none counted
  std::atomic<int> CountedReads{0};

  // Watches the file at path from now on, with nothing bad and nothing counted.
  void Watch(const std::filesystem::path& path);
  void Stop() { Inode = 0; }
};

extern WatchedReads watchedReads;

}  // namespace sdf::test
