// A path the user gave (the command line's), as the core takes it: the one way the tools open
// what the user names. Its bytes reach the system as given (os/native_path.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sdf::tools {

// The program path of userPath; EFailure Usage for a path the system could not be handed.
std::string ProgramPathOf(const std::string& userPath);

// userPath as the standard library's streams open it: on Windows in the long form where the
// plain calls would refuse it (os/folder_listing.h).
std::filesystem::path StreamPathOf(const std::string& userPath);

// The size of the file at userPath, a link followed; EFailure Io naming the system's reason
// when there is none.
std::int64_t FileSizeOf(const std::string& userPath);

}  // namespace sdf::tools
