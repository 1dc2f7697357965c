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

// A path in wide form for one call. An absolute path too long for the plain calls takes the
// long form (\\?\C:\... or \\?\UNC\server\share\...), normalised first as the system would,
// so that paths up to the system's 32,767 characters work; a malformed or longer path is
// empty, and the call then fails.
class WidePath {
 public:
  WidePath() = default;
  explicit WidePath(const std::string& programPath);
  // A native path's characters, as they are or (longForm) in the long form where needed; empty
  // when nativePath is no UTF-8 or too long.
  static WidePath OfUtf8(const std::string& nativePath, bool longForm = false);
  // A text in which native prefixes may stand anywhere (a command's parameters, which name
  // folders after switches): each prefix's path with the system's separators, no long form.
  static WidePath OfText(const std::string& programText);
  // Appends text (a name found in a folder, a stream's suffix); false, leaving the path empty,
  // when the result would not fit.
  bool Append(const wchar_t* text);
  // Drops separators at the end, but a drive root's.
  void TrimSeparators();
  const wchar_t* Get() const { return text_.c_str(); }
  bool Empty() const { return text_.empty(); }

 private:
  bool AppendBytes(const char* bytes, std::size_t size, UINT codePage, DWORD flags);
  // The long form where the plain calls would refuse the path.
  void LongForm();
  // The long form of a path that is not in it: the full path, resolved as the system would.
  void FullForm();
  void LimitToPath();
  std::wstring text_;
};

// A path the system handed back (length characters, or up to the terminator when -1), with
// the separators the system wrote.
std::string ProgramPathOfWide(const wchar_t* path, int length = -1);

}  // namespace os
