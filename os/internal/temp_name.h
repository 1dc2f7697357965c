// The names GetTempFileName gives, which both backends give their temporary files.
#pragma once

#include <string>

namespace os {

// number (1..0xFFFF) in upper-case hexadecimal without leading zeros, then ".tmp": "1A2F.tmp".
// Formatted by hand: the C library's formatting would cost the decryptor some 20 KiB.
std::string TempFileSuffix(unsigned number);

}  // namespace os
