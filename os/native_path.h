// Paths the user's system gives: the command line's, the environment's, the system's own
// folders.
//
// A program path (os/file.h) is Windows-1252 with backslashes, the spelling of stored names.
// A path from the system need not fit that spelling: a Linux name may hold a backslash or any
// byte, a Windows name any character. Such a path travels inside a program path as a native
// prefix, which the backends hand to the system as it is; only the program-path parts joined
// behind it (stored names) are translated. The native spelling is a path's bytes as given on
// POSIX and its characters in UTF-8 on Windows.
#pragma once

#include <string>

namespace os {

// The program path of nativePath: its plain translation where that names the same file, else
// nativePath as a native prefix. False for a path that cannot be carried (on POSIX one holding
// the byte 0x01; on Windows one that is no UTF-8).
bool ProgramPathOfNative(const std::string& nativePath, std::string& programPath);

// A text holding program paths (a message) as the user reads it: Windows-1252 in UTF-8 with
// '/' between folders, native prefixes as the system spells them.
std::string NativeText(const std::string& programText);

}  // namespace os
