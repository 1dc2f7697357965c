// The system's own error codes, kept beside the results of the platform layer so that a
// message can say why a call failed. Read LastErrorCode right after the call that failed,
// before any other system call.
#pragma once

#include <string>

namespace os {

// errno on POSIX, GetLastError on Windows.
int LastErrorCode();
// The system's text for code ("No space left on device").
std::string ErrorText(int code);
// True for the codes of a full disk or an exhausted quota.
bool IsDiskFull(int code);

}  // namespace os
