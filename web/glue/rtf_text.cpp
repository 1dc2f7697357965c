#include "web/glue/rtf_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "os/text_1252.h"

namespace sdf::web {
namespace {

bool IsHiddenDestination(const std::string& word) {
  static const char* const kHidden[] = {
      "fonttbl", "colortbl", "stylesheet", "info",   "pict",      "object",  "header",
      "footer",  "headerl",  "headerr",    "footerl", "footerr",  "fldinst", "themedata",
      "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "datastore"};
  return std::find(std::begin(kHidden), std::end(kHidden), word) != std::end(kHidden);
}

// State that '{' copies and '}' drops, so a change made inside a group ends with it: in "{\b x}y"
// the x is bold and the y is not.
struct TGroup {
  bool Hidden = false;
  int SkipAfterUnicode = 1;  // \ucN
  unsigned Style = 0;
};

// A style word and its bit; "\b0" or "\i0" turns the bit off, "\ulnone" underlining.
unsigned StyleBit(const std::string& word) {
  if (word == "b") return RunBold;
  if (word == "i") return RunItalic;
  if (word == "ul" || word == "ulnone" || word == "uld" || word == "uldb" || word == "ulw" ||
      word == "ulth" || word == "uldash" || word == "ulwave") {
    return RunUnderline;
  }
  return 0;
}

// The loop still runs when start equals the size, so empty text gives one empty paragraph, and
// "a\n" gives "a" followed by an empty one.
std::vector<TRichParagraph> PlainParagraphs(const std::string& text) {
  std::vector<TRichParagraph> paragraphs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    paragraphs.push_back(line.empty() ? TRichParagraph{} : TRichParagraph{{line, 0}});
    start = end + 1;
  }
  return paragraphs;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::vector<TRichParagraph> RtfToParagraphs(const std::string& rtf) {
  if (rtf.compare(0, 5, "{\\rtf") != 0) return PlainParagraphs(rtf);
  std::vector<TRichParagraph> out(1);
  // This bottom entry is never popped, so groups.back() stays valid even when the text has surplus
  // closing braces.
  std::vector<TGroup> groups{TGroup{}};
  int skip = 0;  // fallback characters still to drop after a \uN
  const auto append = [&](const std::string& text) {
    TRichParagraph& paragraph = out.back();
    // Text of an unchanged style joins the last run; "a{\i b}c" gives three runs.
    if (paragraph.empty() || paragraph.back().Style != groups.back().Style) {
      paragraph.push_back(TRichRun{{}, groups.back().Style});
    }
    paragraph.back().Text += text;
  };
  const auto emit = [&](const std::string& text) {
    // Hidden text leaves skip untouched; a visible character, or a symbol such as a tab, uses up
    // one pending fallback.
    if (groups.back().Hidden) return;
    if (skip > 0) {
      --skip;
      return;
    }
    append(text);
  };
  std::size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      groups.push_back(groups.back());
      ++i;
      // "{\*\name ...}" is a destination a reader that does not know it must skip.
      if (rtf.compare(i, 2, "\\*") == 0) groups.back().Hidden = true;
      continue;
    }
    if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
      ++i;
      continue;
    }
    // Raw line breaks in the source are not text; a new paragraph needs \par or its like.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(std::string(1, c));
      ++i;
      continue;
    }
    // A control symbol or a control word.
    ++i;
    if (i >= rtf.size()) break;
    const char symbol = rtf[i];
    if (!std::isalpha(static_cast<unsigned char>(symbol))) {
      ++i;
      if (symbol == '\'' && i + 1 < rtf.size()) {
        const int high = HexValue(rtf[i]), low = HexValue(rtf[i + 1]);
        // Both characters are passed over even when they are no hex digits, and then nothing is
        // emitted. "\'e9" gives 14 * 16 + 9 = 233, an e with an acute accent in Windows-1252.
        i += 2;
        if (high >= 0 && low >= 0) emit(std::string(1, static_cast<char>(high * 16 + low)));
      } else if (symbol == '\\' || symbol == '{' || symbol == '}') {
        emit(std::string(1, symbol));
      } else if (symbol == '~') {
        emit("\xA0");
      } else if ((symbol == '\r' || symbol == '\n') && !groups.back().Hidden) {
        out.emplace_back();  // "\" at a line's end is a paragraph mark
      }
      continue;
    }
    std::string word;
    while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) word += rtf[i++];
    std::string digits;
    if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
      digits += rtf[i++];
      while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i])) && digits.size() < 12)
        digits += rtf[i++];
    }
    if (i < rtf.size() && rtf[i] == ' ') ++i;  // the delimiter belongs to the word
    const long value = digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 10);

    if (IsHiddenDestination(word)) {
      groups.back().Hidden = true;
    } else if (word == "par" || word == "sect" || word == "page") {
      if (!groups.back().Hidden) out.emplace_back();
    } else if (word == "line") {
      emit("\n");
    } else if (const unsigned bit = StyleBit(word)) {
      // A bare "\b" also has the value 0 but must turn bold on, hence the test for digits.
      const bool off = (!digits.empty() && value == 0) || word == "ulnone";
      groups.back().Style = off ? groups.back().Style & ~bit : groups.back().Style | bit;
    } else if (word == "plain") {
      groups.back().Style = 0;
    } else if (word == "tab") {
      emit("\t");
    } else if (word == "uc") {
      groups.back().SkipAfterUnicode = static_cast<int>(std::clamp(value, 0L, 8L));
    } else if (word == "u") {
      if (!groups.back().Hidden) {
        skip = 0;
        // A UTF-16 unit, written signed above 32767.
        append(std::string(1, os::Windows1252FromCharacter(
            static_cast<char32_t>(value < 0 ? value + 65536 : value))));
        skip = groups.back().SkipAfterUnicode;
      }
    } else if (word == "emdash") {
      emit("\x97");
    } else if (word == "endash") {
      emit("\x96");
    } else if (word == "bullet") {
      emit("\x95");
    }
  }
  // A document's last "\par" ends its last paragraph; it starts none.
  while (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace sdf::web
