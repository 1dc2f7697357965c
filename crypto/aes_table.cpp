// The portable cipher: key expansion for the equivalent inverse cipher and table-driven block
// decryption: per round and column four lookups into one 256-word table, three of them
// rotated, and the inverse S-box in the last round.
#include "crypto/aes.h"
#include "crypto/aes_backend.h"

namespace sdf {
namespace {

constexpr std::uint8_t Times2(std::uint8_t a) {
  return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b != 0; b >>= 1, a = Times2(a))
    if (b & 1) product ^= a;
  return product;
}

constexpr std::uint8_t RotateByte(std::uint8_t b, int n) {
  return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Generated rather than typed in: the S-box is the affine map of the field inverse (x^254).
struct Tables {
  std::uint8_t sbox[256] = {};
  std::uint8_t inverseSbox[256] = {};
  std::uint32_t decrypt[256] = {};  // rows 0..3 = 0E*s, 09*s, 0D*s, 0B*s, s = inverse S-box of x
  // The same 256 words as bytes, each written twice: the four bytes at offset 8x + k are the
  // word rotated left by 8 * (4 - k) bits, so the three rotated lookups are plain loads.
  alignas(64) std::uint8_t decryptTwice[256 * 8] = {};
};

constexpr Tables MakeTables() {
  Tables t;
  for (int x = 0; x < 256; ++x) {
    std::uint8_t inverse = 1, base = static_cast<std::uint8_t>(x);
    for (int e = 254; e != 0; e >>= 1, base = Multiply(base, base))
      if (e & 1) inverse = Multiply(inverse, base);
    if (x == 0) inverse = 0;
    const auto s =
        static_cast<std::uint8_t>(inverse ^ RotateByte(inverse, 1) ^ RotateByte(inverse, 2) ^
                                  RotateByte(inverse, 3) ^ RotateByte(inverse, 4) ^ 0x63);
    t.sbox[x] = s;
    t.inverseSbox[s] = static_cast<std::uint8_t>(x);
  }
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = t.inverseSbox[x];
    t.decrypt[x] = std::uint32_t{Multiply(0x0E, s)} | (std::uint32_t{Multiply(0x09, s)} << 8) |
                   (std::uint32_t{Multiply(0x0D, s)} << 16) |
                   (std::uint32_t{Multiply(0x0B, s)} << 24);
    for (int k = 0; k < 8; ++k)
      t.decryptTwice[8 * x + k] = static_cast<std::uint8_t>(t.decrypt[x] >> (8 * (k % 4)));
  }
  return t;
}

constexpr Tables kTables = MakeTables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xED, "S-box");

std::uint32_t SubWord(std::uint32_t w) {
  return std::uint32_t{kTables.sbox[w & 0xFF]} |
         (std::uint32_t{kTables.sbox[(w >> 8) & 0xFF]} << 8) |
         (std::uint32_t{kTables.sbox[(w >> 16) & 0xFF]} << 16) |
         (std::uint32_t{kTables.sbox[w >> 24]} << 24);
}

// The decryption table already holds InvMixColumns of the inverse S-box, so feeding it the
// S-box gives InvMixColumns alone.
std::uint32_t InvMixColumn(std::uint32_t w) {
  return kTables.decrypt[kTables.sbox[w & 0xFF]] ^
         RotateLeft(kTables.decrypt[kTables.sbox[(w >> 8) & 0xFF]], 8) ^
         RotateLeft(kTables.decrypt[kTables.sbox[(w >> 16) & 0xFF]], 16) ^
         RotateLeft(kTables.decrypt[kTables.sbox[w >> 24]], 24);
}

std::uint32_t LoadWord(const std::uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // One load where the compiler does not merge the four (WebAssembly: twice the speed).
  std::uint32_t w;
  __builtin_memcpy(&w, p, sizeof w);
  return w;
#else
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
#endif
}

void StoreWord(std::uint32_t w, std::uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(w >> (8 * i));
}

std::uint32_t Byte(std::uint32_t w, int row) { return (w >> (8 * row)) & 0xFF; }

// T(x) rotated left by 8 * rotation bits, from the table at twice. A pointer-wide index lets
// the offset fold into the load's address.
std::uint32_t Lookup(const std::uint8_t* twice, std::uint32_t x, int rotation) {
  return LoadWord(twice + std::size_t{x} * 8 + (4 - rotation) % 4);
}

// Decrypts Lanes blocks side by side: one block's rounds form a chain of dependent loads, and
// independent blocks fill the waits. Output column c takes row r from column c - r
// (InvShiftRows).
template <int Lanes>
void DecryptWords(const std::uint32_t* rk, std::uint32_t (&s)[Lanes][4]) {
  for (int l = 0; l < Lanes; ++l)
    for (int c = 0; c < 4; ++c) s[l][c] ^= rk[56 + c];
  const std::uint8_t* T = kTables.decryptTwice;
#if defined(__GNUC__) && !defined(__wasm__)
  // Hides the table's address, so that the four rotations share one base register instead
  // of four (register pressure is what limits this loop). WebAssembly has no registers to
  // save, and the barrier costs it a third of its speed.
  __asm__("" : "+r"(T));
#endif
  for (int round = 13; round >= 1; --round) {
    const std::uint32_t* k = rk + 4 * round;
    std::uint32_t t[Lanes][4];
    for (int l = 0; l < Lanes; ++l)
      for (int c = 0; c < 4; ++c) t[l][c] = k[c];
    // Each state word is taken apart byte by byte, low byte first: row r of column c feeds
    // output column c + r.
    for (int l = 0; l < Lanes; ++l)
      for (int c = 0; c < 4; ++c) {
        std::uint32_t w = s[l][c];
        for (int row = 0; row < 4; ++row, w >>= 8) t[l][(c + row) % 4] ^= Lookup(T, w & 0xFF, row);
      }
    for (int l = 0; l < Lanes; ++l)
      for (int c = 0; c < 4; ++c) s[l][c] = t[l][c];
  }
  const std::uint8_t* S = kTables.inverseSbox;
  for (int l = 0; l < Lanes; ++l) {
    std::uint32_t t[4];
    for (int c = 0; c < 4; ++c)
      t[c] = (std::uint32_t{S[Byte(s[l][c], 0)]} |
              (std::uint32_t{S[Byte(s[l][(c + 3) % 4], 1)]} << 8) |
              (std::uint32_t{S[Byte(s[l][(c + 2) % 4], 2)]} << 16) |
              (std::uint32_t{S[Byte(s[l][(c + 1) % 4], 3)]} << 24)) ^
             rk[c];
    for (int c = 0; c < 4; ++c) s[l][c] = t[c];
  }
}

// CBC over blocks that are a multiple of Lanes; previous carries the chain in and out.
template <int Lanes>
void DecryptCbcLanes(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out,
                     std::size_t blocks, std::uint32_t (&previous)[4]) {
  for (std::size_t b = 0; b < blocks; b += Lanes, in += 16 * Lanes, out += 16 * Lanes) {
    std::uint32_t state[Lanes][4];
    for (int l = 0; l < Lanes; ++l)
      for (int c = 0; c < 4; ++c) state[l][c] = LoadWord(in + 16 * l + 4 * c);
    DecryptWords<Lanes>(rk, state);
    std::uint32_t last[4];
    for (int c = 0; c < 4; ++c) last[c] = LoadWord(in + 16 * (Lanes - 1) + 4 * c);
    // Stored from the last lane back, so that each lane's chain block is read before an
    // in-place store overwrites it.
    for (int l = Lanes - 1; l >= 0; --l)
      for (int c = 0; c < 4; ++c) {
        const std::uint32_t chain = l == 0 ? previous[c] : LoadWord(in + 16 * (l - 1) + 4 * c);
        StoreWord(state[l][c] ^ chain, out + 16 * l + 4 * c);
      }
    for (int c = 0; c < 4; ++c) previous[c] = last[c];
  }
}

}  // namespace

void AesExpandDecryptionKey(const AesKey256& key, AesDecryptionSchedule& schedule) {
  std::uint32_t* w = schedule.Words;
  for (int i = 0; i < 8; ++i) w[i] = LoadWord(key.data() + 4 * i);
  std::uint8_t rcon = 1;
  for (int i = 8; i < 60; ++i) {
    std::uint32_t temp = w[i - 1];
    if (i % 8 == 0) {
      temp = SubWord(RotateLeft(temp, 24)) ^ rcon;  // RotWord on little-endian columns
      rcon = Times2(rcon);
    } else if (i % 8 == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - 8] ^ temp;
  }
  for (int i = 4; i < 56; ++i) w[i] = InvMixColumn(w[i]);
}

namespace aes_backend {

void TableDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in,
                     std::uint8_t* out, std::size_t blocks, std::uint8_t* chain) {
  constexpr int kLanes = 2;  // measured: more lanes run out of registers
  std::uint32_t previous[4];
  for (int c = 0; c < 4; ++c) previous[c] = LoadWord(chain + 4 * c);
  const std::size_t wide = blocks / kLanes * kLanes;
  DecryptCbcLanes<kLanes>(schedule.Words, in, out, wide, previous);
  DecryptCbcLanes<1>(schedule.Words, in + 16 * wide, out + 16 * wide, blocks - wide, previous);
  for (int c = 0; c < 4; ++c) StoreWord(previous[c], chain + 4 * c);
}

}  // namespace aes_backend
}  // namespace sdf
