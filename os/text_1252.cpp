#include "os/text_1252.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace os {
namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1 and maps to itself.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

char ToWindows1252(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  const auto* found = std::find(std::begin(kHighControls), std::end(kHighControls), code);
  if (found == std::end(kHighControls)) return '?';
  return static_cast<char>(0x80 + (found - std::begin(kHighControls)));
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Windows-1252 reaches no further than the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// One character from text at i, advancing i. A malformed sequence (a stray continuation, a
// cut-off tail, an overlong form, a surrogate, beyond U+10FFFF) yields U+FFFD and consumes
// one byte, so that decoding resynchronises at the next lead byte.
char32_t NextUtf8(const std::string& text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int tail = 0;
  char32_t code = 0;
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    tail = 1, code = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    tail = 2, code = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    tail = 3, code = lead & 0x07, lowest = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (text.size() - i <= static_cast<std::size_t>(tail)) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= tail; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += 1 + tail;
  return code;
}

}  // namespace

char Windows1252FromCharacter(char32_t code) { return ToWindows1252(code); }

std::string Utf8FromWindows1252(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const char c : text) AppendUtf8(out, FromWindows1252(static_cast<unsigned char>(c)));
  return out;
}

std::string Windows1252FromUtf8Lossy(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out += ToWindows1252(NextUtf8(text, i));
  return out;
}

bool Windows1252FromUtf8(const std::string& text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextUtf8(text, i);
    // The five undefined bytes have no character of their own to be typed or named.
    if (code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D) return false;
    const char byte = ToWindows1252(code);
    if (byte == '?' && code != '?') return false;
    out += byte;
  }
  return true;
}

char UpperCase1252(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
    return static_cast<char>(u - 0x20);
  }
  switch (u) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return c;
  }
}

std::string UpperCase1252(std::string text) {
  for (char& c : text) c = UpperCase1252(c);
  return text;
}

}  // namespace os
