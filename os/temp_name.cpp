/*
 * Builds a temporary file's suffix from a number's uppercase hex digits.
 */
#include "os/internal/temp_name.h"

namespace os {

std::string TempFileSuffix(unsigned number) {
  std::string digits;
  // Tested last, so zero still gives "0.tmp".
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[number & 0xF]);
    number >>= 4;
  } while (number != 0);
  return digits + ".tmp";
}

}  // namespace os
