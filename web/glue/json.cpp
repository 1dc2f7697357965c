/*
 * Builds JSON by appending to a string: JsonString quotes and escapes one text, and TJsonObject
 * joins members after an opening brace. Key writes comma, name and colon, then the calling Add
 * appends the value.
 */
#include "web/glue/json.h"

#include <cstdio>

namespace sdf::web {

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    std::size_t length = 1;
    // U+0080..U+009F arrive as C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) code = next, length = 2;
    }
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code < 0x20 || code == 0x7F || (length == 2)) {
      // An escape takes six characters and the terminating null.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
    i += length - 1;
  }
  return out + "\"";
}

void TJsonObject::Key(const char* key) {
  // Size 1 is the opening brace alone, so the first member gets no comma.
  if (text_.size() > 1) text_ += ',';
  text_ += JsonString(key) + ':';
}

TJsonObject& TJsonObject::Add(const char* key, const std::string& utf8) {
  Key(key);
  text_ += JsonString(utf8);
  return *this;
}

TJsonObject& TJsonObject::Add(const char* key, std::int64_t number) {
  Key(key);
  text_ += std::to_string(number);
  return *this;
}

TJsonObject& TJsonObject::Add(const char* key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

TJsonObject& TJsonObject::AddRaw(const char* key, const std::string& json) {
  Key(key);
  text_ += json;
  return *this;
}

}  // namespace sdf::web
