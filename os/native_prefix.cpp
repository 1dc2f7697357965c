/*
 * Finds where a path's native prefix ends and cuts paths without breaking that prefix.
 * NativePrefixLength does the scan and the other functions branch on its answer: 0 for no prefix,
 * npos for one that is never closed, else a length that counts both marks.
 */
#include "os/internal/native_prefix.h"
#include "os/native_path.h"

namespace os {

std::size_t NativePrefixLength(const std::string& path) {
  if (path.empty() || path[0] != kNativeMark) return 0;
  const std::string::size_type end = path.find(kNativeMark, 1);
  return end == std::string::npos ? std::string::npos : end + 1;
}

// native and rest are written only when the result is Native.
PrefixKind SplitNativePrefix(const std::string& path, std::string& native, std::string& rest) {
  const std::size_t length = NativePrefixLength(path);
  if (length == 0) return PrefixKind::None;
  if (length == std::string::npos) return PrefixKind::Malformed;
  native = path.substr(1, length - 2);
  rest = path.substr(length);
  return PrefixKind::Native;
}

std::string FolderPart(const std::string& path) {
  const std::size_t prefix = NativePrefixLength(path);
  if (prefix == std::string::npos) return {};
  const std::string::size_type mark = path.find_last_of("\\:");
  if (mark != std::string::npos && mark >= prefix) return path.substr(0, mark + 1);
  if (prefix == 0) return {};
  // The prefix names the file itself; its separators are '/' (os/folder_chain.h).
  const std::string::size_type slash = path.find_last_of('/', prefix - 2);
  if (slash == std::string::npos || slash == 0) return {};
  return path.substr(0, slash) + kNativeMark + '\\';
}

std::string LeadingPath(const std::string& path, std::size_t count) {
  const std::size_t prefix = NativePrefixLength(path);
  if (prefix == 0 || prefix == std::string::npos) return path.substr(0, count);
  std::size_t taken = 0;
  for (std::size_t at = 1; at + 1 < prefix; ++at) {
    if ((static_cast<unsigned char>(path[at]) & 0xC0) == 0x80) continue;  // within a sequence
    if (taken++ == count) return path.substr(0, at) + kNativeMark;
  }
  // What is left of count goes to the bytes behind the prefix: with 2 characters inside and count
  // 3, one byte follows.
  return path.substr(0, prefix + count - taken);
}

}  // namespace os
