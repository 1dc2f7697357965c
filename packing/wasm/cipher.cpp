// The browser's cipher: the module has no library cipher to call (the page's own asks for
// promises the synchronous writer cannot wait for), so AES-256 is computed here, byte by byte
// over a generated S-box. The tests compare it with OpenSSL's bytes through whole packages.
#include "packing/cipher.h"

#include <array>

#include "crypto/secret.h"

namespace sdf::tools {

namespace {

std::uint8_t Times2(std::uint8_t a) { return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

// The S-box is the affine map of the field inverse (x^254).
std::array<std::uint8_t, 256> MakeSbox() {
  auto multiply = [](std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    for (; b != 0; b >>= 1, a = Times2(a))
      if (b & 1) product ^= a;
    return product;
  };
  auto rotate = [](std::uint8_t b, int n) { return static_cast<std::uint8_t>((b << n) | (b >> (8 - n))); };
  std::array<std::uint8_t, 256> sbox{};
  for (int x = 0; x < 256; ++x) {
    std::uint8_t inverse = 1, base = static_cast<std::uint8_t>(x);
    for (int e = 254; e != 0; e >>= 1, base = multiply(base, base))
      if (e & 1) inverse = multiply(inverse, base);
    if (x == 0) inverse = 0;
    sbox[x] = static_cast<std::uint8_t>(inverse ^ rotate(inverse, 1) ^ rotate(inverse, 2) ^
                                        rotate(inverse, 3) ^ rotate(inverse, 4) ^ 0x63);
  }
  return sbox;
}

const std::array<std::uint8_t, 256>& Sbox() {
  static const std::array<std::uint8_t, 256> sbox = MakeSbox();
  return sbox;
}

}  // namespace

struct TCbcEncryptor::TState {
  std::uint8_t RoundKeys[240];  // 15 round keys of 16 bytes
  std::uint8_t Chain[16] = {};
  ~TState() { WipeBytes(RoundKeys, sizeof RoundKeys); }

  void Expand(const AesKey256& key) {
    const auto& s = Sbox();
    for (int i = 0; i < 32; ++i) RoundKeys[i] = key[i];
    std::uint8_t rcon = 1;
    for (int i = 8; i < 60; ++i) {
      std::uint8_t t[4];
      for (int k = 0; k < 4; ++k) t[k] = RoundKeys[4 * (i - 1) + k];
      if (i % 8 == 0) {
        const std::uint8_t first = t[0];
        t[0] = static_cast<std::uint8_t>(s[t[1]] ^ rcon);
        t[1] = s[t[2]];
        t[2] = s[t[3]];
        t[3] = s[first];
        rcon = Times2(rcon);
      } else if (i % 8 == 4) {
        for (auto& b : t) b = s[b];
      }
      for (int k = 0; k < 4; ++k) RoundKeys[4 * i + k] = RoundKeys[4 * (i - 8) + k] ^ t[k];
    }
  }

  void EncryptBlock(std::uint8_t* b) const {
    const auto& s = Sbox();
    for (int k = 0; k < 16; ++k) b[k] ^= RoundKeys[k];
    for (int round = 1; round <= 14; ++round) {
      std::uint8_t t[16];
      // SubBytes and ShiftRows: column c's row r comes from column c + r.
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[4 * c + r] = s[b[4 * ((c + r) % 4) + r]];
      if (round < 14) {
        for (int c = 0; c < 4; ++c) {
          std::uint8_t* col = t + 4 * c;
          const std::uint8_t all = col[0] ^ col[1] ^ col[2] ^ col[3], first = col[0];
          col[0] ^= all ^ Times2(col[0] ^ col[1]);
          col[1] ^= all ^ Times2(col[1] ^ col[2]);
          col[2] ^= all ^ Times2(col[2] ^ col[3]);
          col[3] ^= all ^ Times2(col[3] ^ first);
        }
      }
      for (int k = 0; k < 16; ++k) b[k] = t[k] ^ RoundKeys[16 * round + k];
    }
  }
};

TCbcEncryptor::TCbcEncryptor(const AesKey256& key) : state_(std::make_unique<TState>()) {
  state_->Expand(key);
}

TCbcEncryptor::~TCbcEncryptor() = default;

void TCbcEncryptor::Encrypt(std::uint8_t* data, std::size_t count) {
  for (std::size_t at = 0; at + 16 <= count; at += 16) {
    std::uint8_t* block = data + at;
    for (int k = 0; k < 16; ++k) block[k] ^= state_->Chain[k];
    state_->EncryptBlock(block);
    for (int k = 0; k < 16; ++k) state_->Chain[k] = block[k];
  }
}

}  // namespace sdf::tools
