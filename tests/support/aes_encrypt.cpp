// The forward AES-256 cipher, written plainly from FIPS-197 for building test packages. The
// S-box is computed (inverse in GF(2^8), then the affine map) rather than typed in.
#include <array>
#include <cstring>

#include "tests/support/package_builder.h"

namespace sdf::test {

namespace {

// Doubling in GF(2^8): when the top bit falls out, 0x1B reduces the result, so 0x40 gives 0x80 and
// 0x80 gives 0x1B.
std::uint8_t Times2(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Shift and add: a doubles for each bit of b and is XORed in where that bit is set, so b = 3 gives
// a ^ Times2(a).
std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b; b >>= 1, a = Times2(a)) {
    if (b & 1) product ^= a;
  }
  return product;
}

std::array<std::uint8_t, 256> MakeSbox() {
  std::array<std::uint8_t, 256> sbox{};
  for (int x = 0; x < 256; ++x) {
    std::uint8_t inverse = 0;
    // Zero has no inverse and keeps 0, which makes its entry 0x63.
    for (int y = 1; x != 0 && y < 256; ++y) {
      if (Multiply(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1) {
        inverse = static_cast<std::uint8_t>(y);
        break;
      }
    }
    // The inverse XORed with its left rotations by 1 to 4 bits, then with 0x63. For x = 1 the
    // rotations give 0x1F and the entry is 0x7C.
    std::uint8_t s = inverse;
    for (int shift = 1; shift <= 4; ++shift) {
      s ^= static_cast<std::uint8_t>((inverse << shift) | (inverse >> (8 - shift)));
    }
    sbox[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(s ^ 0x63);
  }
  return sbox;
}

// Built on the first call and kept, so the slow search for inverses runs once.
const std::array<std::uint8_t, 256>& Sbox() {
  static const std::array<std::uint8_t, 256> sbox = MakeSbox();
  return sbox;
}

// 15 round keys of 16 bytes each, from the 8-word key.
void ExpandKey(const std::uint8_t key[32], std::uint8_t roundKeys[240]) {
  const auto& sbox = Sbox();
  std::memcpy(roundKeys, key, 32);
  // Doubles after each use, at words 8, 16 and so on to 56: 1, 2, up to 0x40.
  std::uint8_t rcon = 1;
  for (int i = 8; i < 60; ++i) {
    std::uint8_t t[4];
    std::memcpy(t, roundKeys + 4 * (i - 1), 4);
    if (i % 8 == 0) {
      // The word is rotated in place, so its first byte is saved before t[0] is overwritten.
      const std::uint8_t first = t[0];
      t[0] = static_cast<std::uint8_t>(sbox[t[1]] ^ rcon);
      t[1] = sbox[t[2]];
      t[2] = sbox[t[3]];
      t[3] = sbox[first];
      rcon = Times2(rcon);
    } else if (i % 8 == 4) {
      // Keys of 256 bits need this extra substitution, without rotation or rcon, halfway through
      // each eight words.
      for (auto& b : t) b = sbox[b];
    }
    for (int j = 0; j < 4; ++j) {
      roundKeys[4 * i + j] = static_cast<std::uint8_t>(roundKeys[4 * (i - 8) + j] ^ t[j]);
    }
  }
}

void EncryptWithSchedule(const std::uint8_t roundKeys[240], const std::uint8_t in[16],
                         std::uint8_t out[16]) {
  const auto& sbox = Sbox();
  std::uint8_t s[16];
  for (int i = 0; i < 16; ++i) s[i] = static_cast<std::uint8_t>(in[i] ^ roundKeys[i]);
  for (int round = 1; round <= 14; ++round) {
    std::uint8_t t[16];
    // SubBytes and ShiftRows: row r of column c comes from column c + r.
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) t[4 * c + r] = sbox[s[4 * ((c + r) % 4) + r]];
    }
    // The last round has no MixColumns.
    if (round != 14) {
      for (int c = 0; c < 4; ++c) {
        const std::uint8_t* a = t + 4 * c;
        std::uint8_t m[4];
        for (int r = 0; r < 4; ++r) {
          // Times2(x) ^ x is three times x, so each byte is 2, 3, 1, 1 times the column, starting
          // at row r. The result goes to m because a must stay unchanged for all four rows.
          m[r] = static_cast<std::uint8_t>(Times2(a[r]) ^ Times2(a[(r + 1) % 4]) ^ a[(r + 1) % 4] ^
                                           a[(r + 2) % 4] ^ a[(r + 3) % 4]);
        }
        std::memcpy(t + 4 * c, m, 4);
      }
    }
    for (int i = 0; i < 16; ++i) s[i] = static_cast<std::uint8_t>(t[i] ^ roundKeys[16 * round + i]);
  }
  std::memcpy(out, s, 16);
}

}  // namespace

void AesEncryptBlock(const std::uint8_t key[32], const std::uint8_t in[16], std::uint8_t out[16]) {
  std::uint8_t roundKeys[240];
  ExpandKey(key, roundKeys);
  EncryptWithSchedule(roundKeys, in, out);
}

// CBC from an all-zero first chain block. The password bytes are the key itself: fewer than 32 are
// filled up with zeros, further ones are ignored. The caller pads plain to a multiple of 16.
std::string AesCbcEncrypt(const std::string& plain, const std::string& decodedPassword) {
  std::uint8_t key[32] = {};
  std::memcpy(key, decodedPassword.data(), decodedPassword.size() < 32 ? decodedPassword.size() : 32);
  std::uint8_t roundKeys[240];
  ExpandKey(key, roundKeys);
  std::string out(plain.size(), '\0');
  std::uint8_t chain[16] = {};
  for (std::size_t at = 0; at + 16 <= plain.size(); at += 16) {
    std::uint8_t block[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<std::uint8_t>(plain[at + i] ^ chain[i]);
    // chain now holds this cipher block, which is both the output and the mask for the next plain
    // block.
    EncryptWithSchedule(roundKeys, block, chain);
    std::memcpy(&out[at], chain, 16);
  }
  return out;
}

}  // namespace sdf::test
