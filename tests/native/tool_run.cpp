#include "tests/native/tool_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace sdf::test {

namespace fs = std::filesystem;

ToolRun RunTool(const std::vector<std::string>& argv, const fs::path& input) {
  TempFolder logs("tool");
  const fs::path out = logs / "out", err = logs / "err";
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
