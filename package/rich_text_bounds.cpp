#include "package/rich_text_bounds.h"

#include <cctype>

namespace sdf {

bool WithinRichTextBounds(const std::string& rtf) {
  if (rtf.size() > MaxRichTextBytes) return false;
  int depth = 0;
  std::size_t groups = 0;
  for (std::size_t at = 0; at < rtf.size(); ++at) {
    const char c = rtf[at];
    if (c == '{') {
      if (++depth > MaxRichTextDepth || ++groups > MaxRichTextGroups) return false;
    } else if (c == '}') {
      if (depth > 0) --depth;
    } else if (c == '\\' && at + 1 < rtf.size()) {
      // A control symbol ("\{") is two bytes; "\binN " is followed by N raw bytes.
      if (rtf.compare(at + 1, 3, "bin") != 0) {
        ++at;
        continue;
      }
      std::size_t end = at + 4;
      std::size_t count = 0;
      while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])) &&
             count <= rtf.size()) {
        count = count * 10 + static_cast<std::size_t>(rtf[end++] - '0');
      }
      if (end < rtf.size() && rtf[end] == ' ') ++end;
      at = end + count - 1 < rtf.size() ? end + count - 1 : rtf.size();
    }
  }
  return true;
}

}  // namespace sdf
