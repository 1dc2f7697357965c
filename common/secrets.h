// What the tools need to make and hand over a secret: the system's cryptographic random
// source, and a new file that only its owner may read. One implementation per platform.
#pragma once

#include <cstddef>
#include <string>

namespace sdf::tools {

// Fills buffer from the system's cryptographic random source; raises std::runtime_error when
// the source cannot give enough.
void SystemRandomBytes(void* buffer, std::size_t count);

// Creates the file at utf8Path, which must not exist yet, readable and writable by the user
// alone (mode 0600 on POSIX), and writes text into it. False when the file exists or cannot be
// created or written; a file begun and not completed is removed.
bool WritePrivateFile(const std::string& utf8Path, const std::string& text);

}  // namespace sdf::tools
