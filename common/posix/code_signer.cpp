/*
 * Finds osslsigncode on the PATH and runs it as a child process, with the password on its standard
 * input. RunCodeSigner fills a pipe, closes the writing end, spawns the child with the reading end
 * as its input and waits for its exit status. Small owner classes release the descriptors and
 * spawn actions on every path, exceptions included.
 */
#include "common/code_signer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace sdf::tools {

namespace {

constexpr char kSigner[] = "osslsigncode";
constexpr std::size_t kMaxInput = 4096;  // at most what a pipe holds unread

const char kMissing[] =
    "osslsigncode not found: signing needs it (install the Debian package osslsigncode: "
    "apt-get install osslsigncode)";

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // An empty piece of PATH means the current folder, and <= lets a trailing colon count as one:
  // "/bin:" gives "/bin" at start 0, then "." at start 5, and 6 ends the loop.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A descriptor that closes itself.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() { Close(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the descriptor as closed, so the destructor after an explicit Close does not close a
    // number that may since belong to another file.
    fd_ = -1;
  }

 private:
  int fd_;
};

class TSpawnActions {
 public:
  TSpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  TSpawnActions(const TSpawnActions&) = delete;
  TSpawnActions& operator=(const TSpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

void CheckCodeSigner() {
  if (!OnPath(kSigner)) throw ECodeSignerError(kMissing);
}

void RunCodeSigner(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<std::string> words{kSigner};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change or go away before the spawn.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  // The input goes into the pipe before the signer starts: it fits the pipe's buffer, and with
  // the read end still open here no write can meet a closed pipe (no SIGPIPE, no waiting).
  int ends[2];
  // The size is tested first, so no pipe is opened for input that is too long. O_CLOEXEC keeps the
  // pipe's own descriptors out of the child.
  if (input.size() > kMaxInput || pipe2(ends, O_CLOEXEC) != 0) {
    throw ECodeSignerError("cannot pass the password to osslsigncode");
  }
  TFd readEnd(ends[0]), writeEnd(ends[1]);
  if (!input.empty() &&
      ::write(writeEnd.Get(), input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw ECodeSignerError("cannot pass the password to osslsigncode");
  }
  // While a writing end is open the child would never see the end of its input, and waitpid below
  // would wait for it in turn.
  writeEnd.Close();

  TSpawnActions actions;
  // The copy made by dup2 does not inherit O_CLOEXEC, so it stays open in the child as standard
  // input.
  posix_spawn_file_actions_adddup2(actions.Get(), readEnd.Get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // posix_spawnp returns the error number itself and does not report through errno.
  const int failed = posix_spawnp(&child, kSigner, actions.Get(), nullptr, argv.data(), environ);
  if (failed == ENOENT) throw ECodeSignerError(kMissing);
  if (failed != 0) {
    throw ECodeSignerError(std::string("cannot start osslsigncode: ") + std::strerror(failed));
  }
  readEnd.Close();

  int status = 0;
  // After an interrupted wait status would still be 0, which reads as a successful exit, so the
  // wait is repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw ECodeSignerError("osslsigncode failed (exit " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                           "): the output was not written");
  }
}

}  // namespace sdf::tools
