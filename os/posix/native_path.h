// The POSIX edge of the platform layer's path rules (see os/file.h and os/native_path.h).
//
// The program spells paths in Windows-1252 with backslashes; the system wants UTF-8 with
// slashes. Every byte of Windows-1252 has a UTF-8 form, so the way there never fails. The five
// bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of
// the same number, as Windows itself does, so they survive the round trip. A native prefix is
// passed on as it is.
// Private to os/posix.
#pragma once

#include <string>

namespace os {

// Program path -> system path: a native prefix as it is, then '\' becomes '/' and
// Windows-1252 becomes UTF-8. Empty for a malformed prefix, which names no file.
std::string NativePath(const std::string& programPath);
// System path -> program path (ProgramPathOfNative); a path holding the prefix's mark, which
// no prefix can carry, is translated with '?' for what does not fit.
std::string ProgramPath(const std::string& nativePath);

}  // namespace os
