// The Windows edge of the platform layer's path rules (see os/file.h and os/native_path.h).
//
// The system's calls are the wide ones. A program path's Windows-1252 bytes become characters
// through the ANSI code page, exactly as the ANSI calls would take them; a native prefix is
// UTF-8. Paths the system hands back keep the ANSI spelling where it holds every character,
// and become a native prefix where it does not.
// Private to os/win32.
#pragma once

#include <windows.h>

#include <string>

namespace os {

// A path in wide form for one call. It holds what the calls take without the long-path prefix
// (MAX_PATH characters with the terminator, as the ANSI calls did); a longer or malformed path
// is empty, and the call then fails. A fixed buffer: the decryptor's size is budgeted, and a
// wide string class would bring the library's prebuilt one along.
class WidePath {
 public:
  WidePath() = default;
  explicit WidePath(const std::string& programPath);
  // A native path's characters; empty when nativePath is no UTF-8 or too long.
  static WidePath OfUtf8(const std::string& nativePath);
  // Appends text (a name found in a folder, a stream's suffix); false, leaving the path empty,
  // when the result would not fit.
  bool Append(const wchar_t* text);
  // Drops separators at the end, but a drive root's.
  void TrimSeparators() {
    while (length_ > 3 && (text_[length_ - 1] == L'\\' || text_[length_ - 1] == L'/')) {
      text_[--length_] = L'\0';
    }
  }
  const wchar_t* Get() const { return text_; }
  bool Empty() const { return length_ == 0; }

 private:
  bool AppendBytes(const char* bytes, std::size_t size, UINT codePage, DWORD flags);
  void LimitToPath() {
    if (length_ >= MAX_PATH) Clear();
  }
  void Clear() {
    length_ = 0;
    text_[0] = L'\0';
  }
  wchar_t text_[MAX_PATH] = {};
  int length_ = 0;
};

// A path the system handed back (length characters, or up to the terminator when -1), with
// the separators the system wrote.
std::string ProgramPathOfWide(const wchar_t* path, int length = -1);


}  // namespace os
