// sdfpack's entry on Windows: the command line in UTF-16, taken into UTF-8 for the portable
// code; messages go out in UTF-8, which the console is switched to.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/sdfpack/pack_main.h"

namespace {

// False for text that is no valid UTF-16 (an unpaired surrogate).
bool Utf8Of(const wchar_t* text, std::string& out) {
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0,
                                         nullptr, nullptr);
  if (length <= 0) return false;
  out.assign(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, &out[0], length, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg;
    if (!Utf8Of(argv[i], arg)) {
      std::fputs("sdfpack: an argument is not valid text (UTF-16)\n", stderr);
      return 1;
    }
    args.push_back(arg);
  }
  return sdf::tools::PackMain(args);
}
