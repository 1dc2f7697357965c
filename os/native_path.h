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

#include <cstddef>
#include <string>

namespace os {

// The program path of nativePath: its plain translation where that names the same file, else
// nativePath as a native prefix. False for a path that cannot be carried (on POSIX one holding
// the byte 0x01; on Windows one that is no UTF-8).
bool ProgramPathOfNative(const std::string& nativePath, std::string& programPath);

// A text holding program paths (a message) as the user reads it: Windows-1252 in UTF-8 with
// '/' between folders, native prefixes as the system spells them.
std::string NativeText(const std::string& programText);

// A program path as the user reads and writes it in a field: UTF-8 with the system's
// separators. ProgramPathOfNative takes it back.
std::string ShownPath(const std::string& programPath);

// Up to and including the last backslash or colon; empty when there is none. Where that lies
// inside a native prefix (the system's path of a file), the prefix's own last separator counts:
// the folder is the prefix cut there, with a backslash behind it.
std::string FolderPart(const std::string& path);

// The path's first count characters as the system counts them: a native prefix stays closed
// and its UTF-8 sequences whole. How the program's own texts limit the paths they take.
std::string LeadingPath(const std::string& path, std::size_t count);

}  // namespace os
