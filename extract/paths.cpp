#include "extract/paths.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "os/system.h"

namespace sdf {
namespace {

std::string::size_type LastFolderMark(const std::string& path) {
  return path.find_last_of("\\:");
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Windows opens the device instead of a file for these names, whatever extension follows and
// with trailing dots or blanks stripped from the base ("nul.txt", "CON .log", "com1.").
bool IsDeviceName(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  base = Upper(base);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices)) return true;
  if (base.size() != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  // Digits (newer Windows reserves 0 as well) and the superscripts 1, 2, 3 of Windows-1252.
  const unsigned char digit = static_cast<unsigned char>(base[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool IsSafeComponent(const std::string& component) {
  if (component.empty() || component == "." || component == ".." ||
      component.size() > kMaxComponent) {
    return false;
  }
  // A trailing dot or blank is stripped by Windows, so "a." would alias "a" and "..." a parent.
  if (component.back() == '.' || component.back() == ' ') return false;
  for (char c : component) {
    const unsigned char u = static_cast<unsigned char>(c);
    // ':' names an alternate data stream or a second drive; the others cannot be file names
    // on Windows, so refusing them keeps sdfx from writing what the program could not.
    if (u < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' ||
        c == '*') {
      return false;
    }
  }
  return !IsDeviceName(component);
}

}  // namespace

std::string BackslashSeparators(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string NamePart(const std::string& path) {
  const auto mark = LastFolderMark(path);
  return mark == std::string::npos ? path : path.substr(mark + 1);
}

bool IsSafeStoredName(const std::string& stored) {
  if (stored.size() > kMaxStoredName) return false;
  const std::string name = BackslashSeparators(stored);
  // A bare name ("report.txt") or a drive-relative one ("C:report.txt") lands directly in the
  // destination; both are harmless as long as the name itself is a plain component.
  const bool hasDrive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                        name[1] == ':';
  const std::string::size_type first = hasDrive ? 2 : 0;
  if (name.find('\\', first) == std::string::npos) return IsSafeComponent(name.substr(first));
  if (!hasDrive || name.size() < 4 || name[2] != '\\') return false;
  std::string::size_type start = 3;
  for (;;) {
    const auto end = std::min(name.find('\\', start), name.size());
    if (!IsSafeComponent(name.substr(start, end - start))) return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

std::string OutputPath(const std::string& dest, const std::string& name) {
  const std::string stored = BackslashSeparators(name);
  const std::string folder = FolderPart(stored);
  std::string out = os::WithBackslash(dest);
  if (folder.size() > 3) {
    out += stored.substr(3);
  } else if (!folder.empty()) {
    out += NamePart(stored);
  } else {
    out += stored;
  }
  return out;
}

std::string BuildOutputPath(const std::string& dest, const std::string& name) {
  const std::string out = OutputPath(dest, name);
  os::CreateFolders(FolderPart(out));
  return out;
}

std::string SetupTempDir() {
  const std::string temp = os::TempFolder();
  if (temp.empty()) return {};
  const std::string dir = temp + "sfd_inst\\";
  return os::CreateFolders(dir) ? dir : std::string();
}

std::string TempFileName(const std::string& prefix) { return os::CreateTempFile(prefix); }

}  // namespace sdf
