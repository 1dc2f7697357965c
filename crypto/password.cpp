/*
 * Turns a typed password into the bytes to hash, hashes them and compares the digest with a stored
 * one. UnescapePassword comes first, since ComputePasswordDigest expects decoded text;
 * DigestMatches then takes the digest.
 */
#include "crypto/password.h"

#include "crypto/secret.h"

namespace sdf {
namespace {

int HexValue(char c) {
  // Letters past F are folded too but still end at -1: 'g' becomes 'G' and matches neither range.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint32_t LittleEndianWord(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

}  // namespace

std::int32_t UnescapePassword(const std::string& text, std::string& decoded) {
  // decoded is wiped before text is read, so the two must not be the same string.
  WipeText(decoded);
  const std::size_t n = text.size();
  decoded.reserve(n);  // no reallocation leaves a partial copy behind
  std::size_t i = 0;
  while (i < n) {
    if (text[i] != '$') {
      decoded.push_back(text[i]);
      ++i;
      continue;
    }
    // Tested before the length check below, which would refuse a "$$" that ends the text.
    if (i + 1 < n && text[i + 1] == '$') {
      decoded.push_back('$');
      i += 2;
      continue;
    }
    if (i + 2 >= n) {  // '$' last, or '$' and one character
      WipeText(decoded);
      return -1;
    }
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) {
      WipeText(decoded);
      return -1;
    }
    // "$4a" gives 4 * 16 + 10 = 74, the letter J.
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 3;
  }
  return static_cast<std::int32_t>(decoded.size());
}

SecDigest ComputePasswordDigest(const std::string& decodedPassword) {
  SecDigest digest{};
  TSecHash hash;
  hash.HashString(decodedPassword, digest.data());
  return digest;
}

bool DigestMatches(const SecDigest& computed, const std::uint8_t* stored20) {
  for (int i = 0; i < 5; ++i)
    if (LittleEndianWord(computed.data() + 4 * i) != LittleEndianWord(stored20 + 4 * i))
      return false;
  return true;
}

}  // namespace sdf
