// A path the user gave (the command line's), as the core takes it: the one way the tools open
// what the user names. Its bytes reach the system as given (os/native_path.h).
#pragma once

#include <string>

namespace sdf::tools {

// The program path of userPath; EFailure Usage for a path the system could not be handed.
std::string ProgramPathOf(const std::string& userPath);

}  // namespace sdf::tools
