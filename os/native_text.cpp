// Apart from the prefix rules, so that a program that shows no paths does not carry it.
#include <algorithm>

#include "os/native_path.h"
#include "os/internal/native_prefix.h"
#include "os/text_1252.h"

namespace os {

std::string NativeText(const std::string& programText) {
  std::string shown;
  std::string::size_type at = 0;
  while (at < programText.size()) {
    const std::string::size_type open = programText.find(kNativeMark, at);
    const std::string::size_type close =
        open == std::string::npos ? open : programText.find(kNativeMark, open + 1);
    std::string plain = Utf8FromWindows1252(programText.substr(at, open - at));
    std::replace(plain.begin(), plain.end(), '\\', '/');
    shown += plain;
    if (close == std::string::npos) {
      if (open != std::string::npos) shown += Utf8FromWindows1252(programText.substr(open));
      break;
    }
    shown += programText.substr(open + 1, close - open - 1);
    at = close + 1;
  }
  return shown;
}

}  // namespace os
