/*
 * Reads and writes the settings as one "Name=value" line per field. Loading and saving both walk
 * the same field list with a visitor that picks the bool or text form by the member's type. Texts
 * are escaped on the way out and unescaped on the way in, so line breaks inside a value survive.
 */
#include "maker/settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <type_traits>

namespace sdf::maker {

namespace fs = std::filesystem;

namespace {

// The one list of fields, for both directions.
template <class Visit>
void Fields(TMakerSettings& s, Visit visit) {
  // These strings are the keys in the file: renaming one makes lines saved under the old key go
  // unread.
  visit("English", s.English);
  visit("LinkCaption", s.LinkCaption);
  visit("LinkUrl", s.LinkUrl);
  visit("Notice", s.Notice);
  visit("Description", s.Description);
  visit("Picture", s.Picture);
  visit("Setup", s.Setup);
  visit("RunFile", s.RunFile);
}

// A value keeps to one line: a backslash escapes itself and the line breaks.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    // Any other escaped character stands for itself, which covers the doubled backslash.
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace

TMakerSettings LoadSettings(const std::string& file) {
  TMakerSettings settings;
  std::ifstream in(fs::u8path(file), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The first '=' splits the line, so "Notice=a=b" gives the value "a=b". When a name repeats,
    // the later line wins.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = Unescaped(line.substr(equals + 1));
    Fields(settings, [&](const char* field, auto& target) {
      if (name != field) return;
      if constexpr (std::is_same_v<std::decay_t<decltype(target)>, bool>) target = value == "1";
      else target = value;
    });
  }
  return settings;
}

bool SaveSettings(const std::string& file, const TMakerSettings& settings) {
  std::ostringstream text;
  // Fields takes a mutable reference, hence the copy.
  TMakerSettings copy = settings;
  Fields(copy, [&](const char* field, auto& value) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
      text << field << '=' << (value ? "1" : "0") << '\n';
    else
      text << field << '=' << Escaped(value) << '\n';
  });
  const fs::path path = fs::u8path(file);
  const fs::path temp = fs::path(path) += ".new";
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // Flushing here brings a late write error to light before the old file is replaced. The block
    // then closes the stream, as Windows would refuse to rename a file still open this way.
    if (!(out << text.str()) || !out.flush()) return false;
  }
  fs::rename(temp, path, error);
  if (!error) return true;
  fs::remove(temp, error);
  return false;
}

}  // namespace sdf::maker
