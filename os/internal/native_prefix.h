// The native prefix of a program path (os/native_path.h): the native spelling between two
// kNativeMark bytes at the very start. A mark cannot come from a stored name (the extraction
// refuses control characters in names), and a prefix is only read at the start of a path, so
// nothing joined behind it can open one. Private to the platform layer.
#pragma once

#include <cstddef>
#include <string>

namespace os {

constexpr char kNativeMark = '\x01';

// nativePath, which must not hold kNativeMark, as a native prefix.
inline std::string NativePrefix(const std::string& nativePath) {
  return kNativeMark + nativePath + kNativeMark;
}

enum class PrefixKind {
  None,      // a plain program path
  Native,    // native holds the prefix's path, rest what follows it
  Malformed  // a prefix that is never closed: no path at all
};
PrefixKind SplitNativePrefix(const std::string& path, std::string& native, std::string& rest);
// The same without copies: the prefix's length, marks included; 0 when path has none, npos
// when it is never closed.
std::size_t NativePrefixLength(const std::string& path);

}  // namespace os
