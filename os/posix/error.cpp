// The system's error codes over errno.
#include "os/error.h"

#include <cerrno>
#include <cstring>

namespace os {

int LastErrorCode() { return errno; }

std::string ErrorText(int code) { return std::strerror(code); }

bool IsDiskFull(int code) { return code == ENOSPC || code == EDQUOT; }

}  // namespace os
