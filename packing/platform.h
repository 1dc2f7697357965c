// What sdfpack asks of the platform beyond the standard library; one backend per platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sdf::tools {

// The decryptor built into this program as a resource (Windows), or none (POSIX, where the
// decryptor is installed beside the program).
std::optional<std::string> EmbeddedDecryptor();

// The running program's own file; empty when the system does not say.
std::filesystem::path OwnProgramFile();

}  // namespace sdf::tools
