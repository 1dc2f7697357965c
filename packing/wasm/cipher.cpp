// The browser's cipher: the module has no library cipher to call (the page's own asks for
// promises the synchronous writer cannot wait for), so AES-256 is computed here: per round and
// column four lookups into one table of the S-box times the mixing column, three of them
// rotated. The tests compare it with OpenSSL's bytes through whole packages.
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

// Word x: the column (2s, s, s, 3s) of s = S(x), row 0 in the low byte.
std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t v = Sbox()[x], twice = Times2(v);
    table[x] = std::uint32_t{twice} | (std::uint32_t{v} << 8) | (std::uint32_t{v} << 16) |
               (std::uint32_t{static_cast<std::uint8_t>(twice ^ v)} << 24);
  }
  return table;
}

const std::array<std::uint32_t, 256>& Table() {
  static const std::array<std::uint32_t, 256> table = MakeTable();
  return table;
}

std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

std::uint32_t Load(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

void Store(std::uint32_t w, std::uint8_t* p) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(w >> (8 * k));
}

}  // namespace

struct TCbcEncryptor::TState {
  std::uint8_t RoundKeys[240];  // 15 round keys of 16 bytes
  std::uint32_t Words[60];      // the same, one word a column
  std::uint8_t Chain[16] = {};
  ~TState() {
    WipeBytes(RoundKeys, sizeof RoundKeys);
    WipeBytes(Words, sizeof Words);
  }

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
    for (int i = 0; i < 60; ++i) Words[i] = Load(RoundKeys + 4 * i);
  }

  void EncryptBlock(std::uint8_t* b) const {
    const auto& s = Sbox();
    const auto& t = Table();
    std::uint32_t w[4], next[4];
    for (int c = 0; c < 4; ++c) w[c] = Load(b + 4 * c) ^ Words[c];
    // Column c's row r comes from column c + r (ShiftRows), then the mixing (the table).
    for (int round = 1; round < 14; ++round) {
      for (int c = 0; c < 4; ++c) {
        next[c] = t[w[c] & 0xFF] ^ RotateLeft(t[(w[(c + 1) % 4] >> 8) & 0xFF], 8) ^
                  RotateLeft(t[(w[(c + 2) % 4] >> 16) & 0xFF], 16) ^
                  RotateLeft(t[w[(c + 3) % 4] >> 24], 24) ^ Words[4 * round + c];
      }
      for (int c = 0; c < 4; ++c) w[c] = next[c];
    }
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t last = std::uint32_t{s[w[c] & 0xFF]} | (std::uint32_t{s[(w[(c + 1) % 4] >> 8) & 0xFF]} << 8) |
                                 (std::uint32_t{s[(w[(c + 2) % 4] >> 16) & 0xFF]} << 16) |
                                 (std::uint32_t{s[w[(c + 3) % 4] >> 24]} << 24);
      Store(last ^ Words[56 + c], b + 4 * c);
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
