/*
 * Reads files whole and turns their text into what the trailer holds. ReadTextFile returns the raw
 * bytes; DescriptionRtf and ApplyDesignSettings work on such strings, one returning a new RTF
 * document, the other changing the caller's design in place.
 */
#include "packing/texts.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "os/folder_listing.h"
#include "os/text_1252.h"
#include "packing/pack_error.h"

namespace sdf::tools {

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool ParseNumber(const std::string& text, std::uint32_t& value) {
  // A bare "0x" is too short to count as hex and then fails as decimal at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Capping the digits keeps v at 9999999999 or less, so it cannot overflow before the 32-bit
  // check below.
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
  std::uint64_t v = 0;
  for (const char c : digits) {
    // Stays -1 for anything that is not a digit of the base, so signs and inner spaces are
    // refused.
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
  }
  if (v > 0xFFFFFFFFu) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(os::StreamPath(path), std::ios::binary);
  if (!in) throw EPackError("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string DescriptionRtf(const std::string& fileBytes) {
  if (fileBytes.compare(0, 5, "{\\rtf") == 0) return fileBytes;
  std::string text;
  if (!os::Windows1252FromUtf8(fileBytes, text)) {
    throw EPackError("the description holds text that Windows-1252 cannot store");
  }
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '{' || ch == '}') {
      rtf += '\\';
      rtf += ch;
    } else if (ch == '\n') {
      rtf += "\\par\n";
    } else if (ch == '\r') {
      // Dropped so that a CR LF pair gives one \par.
      continue;
    } else if (b >= 0x80) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\'%02x", b);
      rtf += escaped;
    } else {
      rtf += ch;
    }
  }
  return rtf + "}";
}

// Values are stored line by line, so when a line raises an error the earlier ones have already
// changed design.
void ApplyDesignSettings(const std::string& text, SdfDesign& design) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The comment is cut off before the '=' is looked for, so a line holding only a comment counts
    // as empty.
    const std::string content = Trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const auto equals = content.find('=');
    const std::string where = "colour settings line " + std::to_string(number) + ": ";
    if (equals == std::string::npos) throw EPackError(where + "expected Name = value");
    const std::string name = Trim(content.substr(0, equals));
    std::uint32_t value = 0;
    if (!ParseNumber(Trim(content.substr(equals + 1)), value)) {
      throw EPackError(where + "not a number (decimal or 0x hex)");
    }
    const SdfDesignColorField* field = nullptr;
    for (std::size_t i = 0; i < SdfDesignColorCount; ++i) {
      if (name == DesignColorFields()[i].Name) field = &DesignColorFields()[i];
    }
    if (!field) throw EPackError(where + "no colour named " + name);
    // Member is a pointer to a member of SdfDesign, so one table serves all the colour names. A
    // name given twice keeps its last value.
    design.*field->Member = value;
  }
}

}  // namespace sdf::tools
