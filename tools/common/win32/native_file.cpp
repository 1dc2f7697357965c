/*
 * Widens both arguments for _wfopen: the path by decoding UTF-8, the mode character by character,
 * which suffices for ASCII.
 */
#include "tools/common/native_file.h"

#include <filesystem>

namespace sdf::tools {

std::FILE* OpenNativeFile(const std::string& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(std::filesystem::u8path(path).c_str(), wideMode.c_str());
}

}  // namespace sdf::tools
