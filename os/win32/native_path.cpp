// The tools' way in (os/native_path.h), apart from the edge the decryptor carries.
#include "os/native_path.h"

#include <windows.h>

#include <algorithm>

#include "os/internal/native_prefix.h"
#include "os/win32/wide_path.h"

namespace os {

// Here, not with the rest of WidePath: only the tools take paths in UTF-8.
WidePath WidePath::OfUtf8(const std::string& nativePath, bool longForm) {
  WidePath wide;
  wide.AppendBytes(nativePath.data(), nativePath.size(), CP_UTF8, MB_ERR_INVALID_CHARS);
  wide.LimitToPath();
  if (!longForm || wide.Empty()) return wide;
  const wchar_t* text = wide.Get();
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // A relative path is as long as the folder it is taken in makes it; a device ("NUL") stays
  // as it is.
  const bool absolute = (text[1] == L':' && separator(text[2])) || (separator(text[0]) && separator(text[1]));
  if (absolute) {
    wide.LongForm();
  } else if (GetFullPathNameW(text, 0, nullptr, nullptr) >= MAX_PATH - 12) {
    wide.FullForm();
  }
  return wide;
}

bool ProgramPathOfNative(const std::string& nativePath, std::string& programPath) {
  if (nativePath.empty()) {
    programPath.clear();
    return true;
  }
  const WidePath wide = WidePath::OfUtf8(nativePath);
  if (wide.Empty()) return false;
  programPath = ProgramPathOfWide(wide.Get());
  // A user may write '/' as Windows reads it; the program's own paths split at '\'.
  if (NativePrefixLength(programPath) == 0) {
    std::replace(programPath.begin(), programPath.end(), '/', '\\');
  }
  return true;
}

}  // namespace os
