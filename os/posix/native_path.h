// The POSIX edge of the platform layer's path rules (see os/file.h).
//
// The program spells paths in Windows-1252 with backslashes; the system wants UTF-8 with
// slashes. Every byte of Windows-1252 has a UTF-8 form, so NativePath never fails. The five
// bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of
// the same number, as Windows itself does, so they survive the round trip. On the way back,
// characters outside Windows-1252 and malformed UTF-8 become '?'.
// Private to os/posix.
#pragma once

#include <string>

namespace os {

// Program path -> system path: '\' becomes '/', then Windows-1252 becomes UTF-8.
std::string NativePath(const std::string& programPath);
// System path -> program path: UTF-8 becomes Windows-1252, then '/' becomes '\'.
std::string ProgramPath(const std::string& nativePath);

}  // namespace os
