// Opening a file by the path the user gave: its bytes on POSIX, UTF-8 turned into the wide
// path on Windows, so that a name outside the ANSI code page opens too.
#pragma once

#include <cstdio>
#include <string>

namespace sdf::tools {

// mode as for fopen ("rb", "wb"); null when the file cannot be opened.
std::FILE* OpenNativeFile(const std::string& path, const char* mode);

}  // namespace sdf::tools
