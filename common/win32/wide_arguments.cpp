#include "common/wide_arguments.h"

#include <windows.h>

namespace sdf::tools {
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

std::optional<std::vector<std::string>> WideArguments(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg;
    if (!Utf8Of(argv[i], arg)) return std::nullopt;
    args.push_back(arg);
  }
  return args;
}

}  // namespace sdf::tools
