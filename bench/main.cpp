// sdf_bench COMMAND ...: the measurements in memory, printed as "name seconds..." for
// bench/run, and the pieces of its file-to-file comparison.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"
#include "crypto/aes.h"

namespace bench {
int RunAes(const std::string& pathName, std::size_t mib);
int RunInflate(std::size_t mib);
int RunMakeFile(const std::string& cipherPath, const std::string& plainPath, std::size_t mib);
int RunDecryptFile(const std::string& from, const std::string& to);
}  // namespace bench

// Picks the measurement by the first argument and passes its exit code on; with no argument
// command is empty and the usage text follows.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  // Argument i as a count of MiB, or 256 when the command line ends before it: "inflate 64" gives
  // 64, "inflate" alone 256.
  auto mib = [&](int i) { return static_cast<std::size_t>(argc > i ? std::atol(argv[i]) : 256); };
  if (command == "aes" && argc > 2) return bench::RunAes(argv[2], mib(3));
  // The answer is the exit status alone, 0 for yes and 1 for no, so a shell script can test it.
  if (command == "aes-wide-available") return sdf::AesWideInstructionsAvailable() ? 0 : 1;
  if (command == "inflate") return bench::RunInflate(mib(2));
  if (command == "make-file" && argc > 3) return bench::RunMakeFile(argv[2], argv[3], mib(4));
  if (command == "decrypt-file" && argc > 3) return bench::RunDecryptFile(argv[2], argv[3]);
  std::fprintf(
      stderr,
      "usage: sdf_bench aes instructions|wide|table [MiB] | aes-wide-available | inflate [MiB]\n"
      "                 | make-file CIPHER PLAIN [MiB] | decrypt-file FROM TO\n");
  // Also reached by aes, make-file and decrypt-file with too few arguments, since their tests
  // include the count.
  return 2;
}
