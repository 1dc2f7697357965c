// Runs one of the built tools as a user would, with its output and its peak memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sdf::test {

struct ToolRun {
  int Code = -1;          // the exit code; -1 when the process did not exit by itself
  std::string Out, Err;
  long PeakKiB = 0;       // the largest resident set the process reached
};

// argv[0] is the program's path; standard input is input (a file), or /dev/null when empty.
ToolRun RunTool(const std::vector<std::string>& argv, const std::filesystem::path& input = {});

// Runs argv with its output to log; once a file whose name starts with prefix and holds more
// than minBytes stands in watched, the signal goes to it. The exit code as a shell gives it
// (128 + a signal that ended it).
int RunAndSignal(const std::vector<std::string>& argv, const std::filesystem::path& log,
                 const std::filesystem::path& watched, const std::string& prefix, int signal,
                 std::uintmax_t minBytes = 1 << 20);

// sdfx run inside this test program, for tests that watch its system calls: args without the
// program's name. Its exit code; what it printed in out and err.
int RunSdfxHere(std::vector<std::string> args, std::string& out, std::string& err);

// The built tools.
std::string SdfxPath();
std::string SdfpackPath();

}  // namespace sdf::test
