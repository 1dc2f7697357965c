// The system's error codes in the browser, where the platform layer's calls fail without one:
// errno is all there is.
#include "os/error.h"

#include <cerrno>
#include <cstring>

namespace os {

int LastErrorCode() { return errno; }

std::string ErrorText(int code) { return std::strerror(code); }

bool IsDiskFull(int code) { return code == ENOSPC; }

}  // namespace os
