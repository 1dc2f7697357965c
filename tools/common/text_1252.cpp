/*
 * Converts text between Windows-1252 and UTF-8 by way of code points. Bytes outside 0x80..0x9F
 * equal their code point, so only that block needs the table, indexed one way and searched the
 * other.
 */
#include "tools/common/text_1252.h"

#include <cstdint>

namespace sdf::tools {

namespace {

// Code points of bytes 0x80..0x9F; the undefined ones map to themselves.
const char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsUndefined(char32_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// Writes one to three bytes, enough for the table's code points, which stay below 0x10000. 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next code point of text at i, advancing i; false for a broken sequence.
bool NextCodePoint(const std::string& text, std::size_t& i, char32_t& c) {
  const auto lead = static_cast<std::uint8_t>(text[i++]);
  int more = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F, more = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F, more = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07, more = 3;
  } else {
    return false;
  }
  for (; more > 0; --more) {
    // Fails on a text that ends inside a sequence and on a byte not of the form 10xxxxxx.
    if (i >= text.size() || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) return false;
    c = (c << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3F);
  }
  return true;
}

}  // namespace

std::string Utf8From1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Byte 0x80 takes kHigh[0], 0x20AC; byte 0xE9 is its own code point.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

bool Utf8To1252(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (!NextCodePoint(text, i, c)) return false;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    int found = -1;
    for (int b = 0; b < 32; ++b) {
      // The undefined five are refused here although Utf8From1252 emits them, so a text holding
      // byte 0x81 does not convert back.
      if (kHigh[b] == c && !IsUndefined(c)) found = b;
    }
    // Four-byte characters end here too, as the table has none. out then holds the part converted
    // so far.
    if (found < 0) return false;
    out += static_cast<char>(0x80 + found);
  }
  return true;
}

}  // namespace sdf::tools
