// A small JSON writer for the answers the module gives the page. Texts go in as UTF-8; every
// control character (the C1 range included, which stored Windows-1252 bytes can reach) is
// escaped, so that nothing from a package reaches the page as anything but a string.
#pragma once

#include <cstdint>
#include <string>

namespace sdf::web {

class TJsonObject {
 public:
  TJsonObject& Add(const char* key, const std::string& utf8);
  TJsonObject& Add(const char* key, const char* utf8) { return Add(key, std::string(utf8)); }
  TJsonObject& Add(const char* key, std::int64_t number);
  TJsonObject& Add(const char* key, std::int32_t number) {
    return Add(key, static_cast<std::int64_t>(number));
  }
  TJsonObject& Add(const char* key, bool value);
  // value is JSON already (an object or an array written by this class).
  TJsonObject& AddRaw(const char* key, const std::string& json);
  std::string Text() const { return text_ + "}"; }

 private:
  void Key(const char* key);
  std::string text_ = "{";
};

std::string JsonString(const std::string& utf8);

}  // namespace sdf::web
