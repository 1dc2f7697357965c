/*
 * Fills buffers from the kernel's random source and writes text to a new file that only its owner
 * may open. Both functions loop, since a system call may transfer less than asked or be
 * interrupted by a signal.
 */
#include "common/secrets.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace sdf::tools {

void SystemRandomBytes(void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t got = getrandom(bytes, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    bytes += got;
    count -= static_cast<std::size_t>(got);
  }
}

bool WritePrivateFile(const std::string& utf8Path, const std::string& text) {
  // O_EXCL: never into a file that stands, whose mode and readers were chosen by someone else.
  const int fd = open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  // close comes first in the test, so the descriptor is released even after a short write, and an
  // error it reports counts as failure.
  const bool complete = close(fd) == 0 && done == text.size();
  // Leaves no partial file behind, which would also make O_EXCL refuse the next try.
  if (!complete) unlink(utf8Path.c_str());
  return complete;
}

}  // namespace sdf::tools
