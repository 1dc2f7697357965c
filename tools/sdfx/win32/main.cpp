// sdfx's entry on Windows: the command line in UTF-16, taken into UTF-8 for the portable code,
// so that paths outside the ANSI code page reach the file system whole; messages go out in
// UTF-8, which the console is switched to.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/exit_codes.h"
#include "common/wide_arguments.h"
#include "tools/sdfx/commands.h"

int wmain(int argc, wchar_t** argv) {
  auto args = sdf::tools::WideArguments(argc, argv);
  if (!args) {
    std::fputs("sdfx: an argument is not valid text (UTF-16)\n", stderr);
    return sdf::tools::ExitUsage;
  }
  static char name[] = "sdfx";
  std::vector<char*> pointers{name};
  for (std::string& arg : *args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return sdf::tools::RunSdfx(static_cast<int>(pointers.size() - 1), pointers.data(), std::cout,
                             std::cerr);
}
