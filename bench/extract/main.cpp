// sdf_extract_bench COMMAND ...: the inputs of bench/extract/run and the program's own run.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace bench {
// Runs the benchmark step named by the first argument and returns its result as the exit code. An
// exception becomes a message and 1, while an unknown command or too few arguments falls through
// to the usage text and 2.
int RunMakeMixed(const std::string& path, std::size_t mib);
int RunMakeSmall(const std::string& folder, int count);
int RunProgramRun(const std::string& package, const std::string& dest,
                  const std::string& password);
}  // namespace bench

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    // argc counts the program's name too: make-mixed FILE 64 gives 4.
    if (command == "make-mixed" && argc > 3) {
      return bench::RunMakeMixed(argv[2], static_cast<std::size_t>(std::atol(argv[3])));
    }
    if (command == "make-small" && argc > 3) {
      return bench::RunMakeSmall(argv[2], std::atoi(argv[3]));
    }
    if (command == "program-run" && argc > 4) {
      return bench::RunProgramRun(argv[2], argv[3], argv[4]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sdf_extract_bench: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: sdf_extract_bench make-mixed FILE MiB | make-small FOLDER COUNT\n"
               "                         | program-run PACKAGE DEST PASSWORD\n");
  return 2;
}
