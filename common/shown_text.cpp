/*
 * Makes text fit to print in one pass: the UTF-8 sequence at the current position is measured,
 * then named, written as octal bytes or copied whole. Windows-1252 text is converted first and
 * takes the same path. Joining items into a line escapes nothing itself.
 */
#include "common/shown_text.h"

#include <cstdio>

#include "os/text_1252.h"

namespace sdf::tools {
namespace {

void AppendOctal(std::string& out, unsigned char byte) {
  char text[8];
  // Three digits even for small values, so a digit that follows in the text is not read as part of
  // the escape.
  std::snprintf(text, sizeof text, "\\%03o", byte);
  out += text;
}

// Length of the well-formed UTF-8 sequence at text[at], 0 when it is none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and above would pass U+10FFFF.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0                 ? 3
                       : lead >= 0xF0 && lead < 0xF5                 ? 4
                                                                     : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeControls(const std::string& utf8) {
  static const char kNamed[] = "abtnvfr";  // 0x07 .. 0x0D
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const unsigned char byte = static_cast<unsigned char>(utf8[at]);
    std::size_t length = SequenceLength(utf8, at);
    const bool malformed = length == 0;
    // A malformed byte is taken alone and the scan resumes right after it: 0xC3 before "(" gives
    // "\303(".
    if (malformed) length = 1;
    const bool c0 = !malformed && length == 1 && (byte < 0x20 || byte == 0x7F);
    // The length test comes first, so the second byte is known to exist.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0;
    if (c0 && byte >= 0x07 && byte <= 0x0D) {
      out += '\\';
      // 0x0A gives index 3, the "n" of "\n".
      out += kNamed[byte - 0x07];
    } else if (malformed || c0 || c1) {
      for (std::size_t i = 0; i < length; ++i) {
        AppendOctal(out, static_cast<unsigned char>(utf8[at + i]));
      }
    } else {
      out.append(utf8, at, length);
    }
    at += length;
  }
  return out;
}

std::string ShownText(const std::string& windows1252) {
  return EscapeControls(os::Utf8FromWindows1252(windows1252));
}

std::string Listed(const std::vector<std::string>& items) {
  constexpr std::size_t kShown = 10;
  std::string list;
  for (std::size_t i = 0; i < items.size() && i < kShown; ++i) {
    list += (i == 0 ? "" : ", ") + items[i];
  }
  // Twelve items give ten and " and 2 more".
  if (items.size() > kShown) list += " and " + std::to_string(items.size() - kShown) + " more";
  return list;
}

}  // namespace sdf::tools
