#include "os/internal/native_prefix.h"

namespace os {

std::size_t NativePrefixLength(const std::string& path) {
  if (path.empty() || path[0] != kNativeMark) return 0;
  const std::string::size_type end = path.find(kNativeMark, 1);
  return end == std::string::npos ? std::string::npos : end + 1;
}

PrefixKind SplitNativePrefix(const std::string& path, std::string& native, std::string& rest) {
  const std::size_t length = NativePrefixLength(path);
  if (length == 0) return PrefixKind::None;
  if (length == std::string::npos) return PrefixKind::Malformed;
  native = path.substr(1, length - 2);
  rest = path.substr(length);
  return PrefixKind::Native;
}

}  // namespace os
