// Runs one of the built tools as a user would, with its output and its peak memory.
#pragma once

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

// The built tools.
std::string SdfxPath();
std::string SdfpackPath();

}  // namespace sdf::test
