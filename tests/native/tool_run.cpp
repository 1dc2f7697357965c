/*
 * Runs programs for the tests in three ways. One calls the sdfx entry point inside the test
 * process and captures its streams as strings; the other two start a child process with its output
 * sent to files, and wait for it to end. Of those, one signals the child while it works, timed by
 * the growth of a file, and the other collects exit code, peak memory and both outputs.
 */
#include "tests/native/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"
#include "tools/sdfx/commands.h"

namespace sdf::test {

namespace fs = std::filesystem;

namespace {

bool GrownFileIn(const fs::path& folder, const std::string& prefix, std::uintmax_t bytes) {
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().string();
    // On failure file_size returns the largest uintmax_t, which would pass the size test, so the
    // error must be checked after it.
    if (name.rfind(prefix, 0) == 0 && item.file_size(error) > bytes && !error) return true;
  }
  return false;
}

}  // namespace

int RunSdfxHere(std::vector<std::string> args, std::string& out, std::string& err) {
  // Inserted before any pointer is taken, since the insertion can move the strings that argv
  // points into.
  args.insert(args.begin(), "sdfx");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  std::ostringstream printed, complained;
  const int code = tools::RunSdfx(static_cast<int>(argv.size()), argv.data(), printed, complained);
  out = printed.str();
  err = complained.str();
  return code;
}

int RunAndSignal(const std::vector<std::string>& argv, const fs::path& log, const fs::path& watched,
                 const std::string& prefix, int signal, std::uintmax_t minBytes) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Duplicated after the open, so both streams share one file offset and don't overwrite each
  // other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // After 60 seconds without a large enough file, the signal is sent anyway.
  while (!GrownFileIn(watched, prefix, minBytes) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The child has not been waited for yet, so its pid cannot have passed to another process.
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ToolRun RunTool(const std::vector<std::string>& argv, const fs::path& input) {
  TempFolder logs("tool");
  const fs::path out = logs / "out", err = logs / "err";
  // Built before the fork because the child must not allocate.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string in = input.empty() ? std::string("/dev/null") : input.string();

  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int fds[] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT, 0600),
                       open(err.c_str(), O_WRONLY | O_CREAT, 0600)};
    for (int i = 0; i < 3; ++i) {
      if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(127);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  struct rusage usage {};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    // A child killed by a signal gives -1 here, not 128 plus its number.
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKiB = usage.ru_maxrss;
  }
  run.Out = ReadContents(out);
  run.Err = ReadContents(err);
  return run;
}

std::string SdfxPath() { return std::string(SDF_BINARY_DIR) + "/tools/sdfx/sdfx"; }
std::string SdfpackPath() { return std::string(SDF_BINARY_DIR) + "/tools/sdfpack/sdfpack"; }

}  // namespace sdf::test
