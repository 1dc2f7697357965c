/*
 * Decides whether a text is a well-formed download mark by scanning it line by line as an INI
 * file. A flag remembers whether the current section is the wanted one, and the first numeric
 * ZoneId inside it settles the answer. Names match without regard to case, and blanks around names
 * and values are dropped.
 */
#include "os/download_mark.h"

#include <cctype>
#include <string>

namespace os {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Section and key names are compared as the profile functions compare them: ignoring case.
bool SameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == a.size() && b[i] == '\0';
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool IsDownloadMark(const std::string& text) {
  if (text.size() > kMaxDownloadMark) return false;
  bool inZoneTransfer = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline.
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    // Both brackets must match, so the line has at least two characters and size() - 2 cannot
    // wrap.
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      // Another section header clears the flag: a ZoneId below it does not count.
      inZoneTransfer = SameName(Trimmed(line.substr(1, line.size() - 2)), "ZoneTransfer");
      continue;
    }
    const auto equals = line.find('=');
    // "ZoneId = 3" passes; "ZoneId=-1" and an empty value do not, as only digits are accepted.
    if (inZoneTransfer && equals != std::string::npos &&
        SameName(Trimmed(line.substr(0, equals)), "ZoneId") &&
        IsNumber(Trimmed(line.substr(equals + 1)))) {
      return true;
    }
  }
  return false;
}

}  // namespace os
