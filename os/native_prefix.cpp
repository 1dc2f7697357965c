#include "os/native_prefix.h"


namespace os {

std::string NativePrefix(const std::string& nativePath) {
  return kNativeMark + nativePath + kNativeMark;
}

PrefixKind SplitNativePrefix(const std::string& path, std::string& native, std::string& rest) {
  if (path.empty() || path[0] != kNativeMark) return PrefixKind::None;
  const std::string::size_type end = path.find(kNativeMark, 1);
  if (end == std::string::npos) return PrefixKind::Malformed;
  native = path.substr(1, end - 1);
  rest = path.substr(end + 1);
  return PrefixKind::Native;
}

}  // namespace os
