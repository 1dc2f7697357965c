// The typed password: its escape notation, its digest and the digest comparison.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/sec_hash.h"

namespace sdf {

// "$$" is one '$', "$hh" one byte of hex value hh (either case); anything else is itself.
// Returns the number of decoded bytes, or -1 with decoded emptied on a broken escape
// ('$' at the end, '$' and one character, a character that is not a hex digit).
std::int32_t UnescapePassword(const std::string& text, std::string& decoded);

SecDigest ComputePasswordDigest(const std::string& decodedPassword);

// Word-by-word comparison of a computed digest with the 20 bytes stored in a package.
bool DigestMatches(const SecDigest& computed, const std::uint8_t* stored20);

}  // namespace sdf
