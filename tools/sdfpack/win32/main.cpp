// sdfpack's entry on Windows: the command line in UTF-16, taken into UTF-8 for the portable
// code; messages go out in UTF-8, which the console is switched to.
#include <cstdio>

#include "common/wide_arguments.h"
#include "tools/sdfpack/pack_main.h"

int wmain(int argc, wchar_t** argv) {
  const auto args = sdf::tools::WideArguments(argc, argv);
  if (!args) {
    std::fputs("sdfpack: an argument is not valid text (UTF-16)\n", stderr);
    return 1;
  }
  return sdf::tools::PackMain(*args);
}
