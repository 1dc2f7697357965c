#include "package/rich_text_bounds.h"

#include <cctype>

namespace sdf {
namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Control words after which a line may break, as after a blank.
bool BreaksWords(const std::string& word) {
  return word == "par" || word == "line" || word == "tab" || word == "page" || word == "sect" ||
         word == "cell" || word == "row" || word == "emspace" || word == "enspace";
}

}  // namespace

bool WithinRichTextBounds(const std::string& rtf) {
  if (rtf.size() > MaxRichTextBytes) return false;
  int depth = 0;
  int hiddenDepth = 0;  // the depth of the picture or "\*" group we are in; 0: the text
  bool groupStart = false;
  std::size_t groups = 0, text = 0, word = 0;
  const auto visible = [&](std::size_t count) {
    if (hiddenDepth != 0) return true;
    text += count;
    word += count;
    return text <= MaxRichTextText && word <= MaxRichTextWord;
  };
  for (std::size_t at = 0; at < rtf.size(); ++at) {
    const char c = rtf[at];
    const bool opened = groupStart;
    groupStart = false;
    if (c == '{') {
      if (++depth > MaxRichTextDepth || ++groups > MaxRichTextGroups) return false;
      groupStart = true;
    } else if (c == '}') {
      if (depth == hiddenDepth) hiddenDepth = 0;
      if (depth > 0) --depth;
    } else if (c == '\r' || c == '\n') {
      // Line ends in RTF are no text.
    } else if (c == ' ') {
      if (hiddenDepth == 0) ++text, word = 0;
    } else if (c != '\\' || at + 1 == rtf.size()) {
      if (!visible(1)) return false;
    } else if (!IsLetter(rtf[at + 1])) {
      // A control symbol: "\*" opens a destination the control does not show, "\'hh" is one
      // character, "\{" and the others are one.
      const char symbol = rtf[++at];
      if (symbol == '*' && opened && hiddenDepth == 0) hiddenDepth = depth;
      if (symbol == '\'') at += 2;
      if (symbol != '*' && !visible(1)) return false;
    } else {
      std::size_t end = at + 1;
      while (end < rtf.size() && IsLetter(rtf[end])) ++end;
      const std::string name = rtf.substr(at + 1, end - at - 1);
      if (name == "pict" && hiddenDepth == 0) hiddenDepth = depth;
      if (hiddenDepth == 0 && BreaksWords(name)) word = 0;
      std::size_t count = 0;
      if (end < rtf.size() && rtf[end] == '-') ++end;
      while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])) &&
             count <= rtf.size()) {
        count = count * 10 + static_cast<std::size_t>(rtf[end++] - '0');
      }
      if (name != "bin") count = 0;  // only "\binN " is followed by N raw bytes
      if (end < rtf.size() && rtf[end] == ' ') ++end;
      at = end + count - 1 < rtf.size() ? end + count - 1 : rtf.size();
    }
  }
  return true;
}

}  // namespace sdf
