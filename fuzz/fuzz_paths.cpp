// The stored-name rules against the property they exist for: whatever the name, it is either
// refused, or its output path lies inside the destination and every part of it below the
// destination is a plain name that Windows would not take for a parent, a stream or a device.
// The check here is written apart from the rules themselves, so that a hole in one shows.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "extract/paths.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Windows maps these base names to devices whatever follows the first dot; trailing blanks and
// dots of the base are dropped first.
bool NamesADevice(const std::string& part) {
  std::string base = part.substr(0, part.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  base = Upper(base);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$") {
    return true;
  }
  if (base.size() != 4 || (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0)) return false;
  const unsigned char last = static_cast<unsigned char>(base[3]);
  return (last >= 0x30 && last <= 0x39) || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

bool IsPlainPart(const std::string& part) {
  if (part.empty() || part == "." || part == "..") return false;
  if (part.back() == '.' || part.back() == ' ') return false;
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '/') return false;
  }
  return !NamesADevice(part);
}

void CheckInside(const std::string& dest, const std::string& name) {
  const std::string prefix = "D:\\out\\";
  const std::string out = sdf::OutputPath(dest, name);
  if (out.compare(0, prefix.size(), prefix) != 0 || out.size() == prefix.size()) std::abort();
  std::string::size_type start = prefix.size();
  for (;;) {
    const auto end = out.find('\\', start);
    if (!IsPlainPart(out.substr(start, end == std::string::npos ? end : end - start))) {
      std::abort();
    }
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  if (!sdf::IsSafeStoredName(name)) return 0;
  CheckInside("D:\\out", name);
  CheckInside("D:\\out\\", name);
  return 0;
}
