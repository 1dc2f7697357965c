/*
 * Computes SHA-1 over a whole buffer in one call and writes the five state words low byte first.
 * HashBuffer drives it: Reset sets the starting state, ProcessBlock folds in the 64 bytes held in
 * block_, and Wipe clears the working fields once the digest is out. ProcessBlock relies on Reset
 * having filled h_ and k_.
 */
#include "crypto/sec_hash.h"

#include <cstring>

#include "crypto/secret.h"

namespace sdf {
namespace {

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void PutLittleEndian(std::uint32_t word, std::uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

void TSecHash::Reset() {
  h_[0] = 0x67452301;
  h_[1] = 0xEFCDAB89;
  h_[2] = 0x98BADCFE;
  h_[3] = 0x10325476;
  h_[4] = 0xC3D2E1F0;
  static constexpr std::uint32_t kConstants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
  for (int t = 0; t < 80; ++t) k_[t] = kConstants[t / 20];
}

void TSecHash::ProcessBlock() {
  a_ = h_[0];
  b_ = h_[1];
  c_ = h_[2];
  d_ = h_[3];
  e_ = h_[4];
  for (int t = 0; t < 16; ++t) {
    const std::uint8_t* p = block_ + 4 * t;
    w_[t] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
            std::uint32_t{p[3]};
  }
  for (int t = 16; t < 80; ++t)
    w_[t] = RotateLeft(w_[t - 3] ^ w_[t - 8] ^ w_[t - 14] ^ w_[t - 16], 1);
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f;
    if (t < 20)
      f = (b_ & c_) | (~b_ & d_);
    else if (t < 40 || t >= 60)
      f = b_ ^ c_ ^ d_;
    else
      f = (b_ & c_) | (b_ & d_) | (c_ & d_);
    const std::uint32_t temp = RotateLeft(a_, 5) + f + e_ + w_[t] + k_[t];
    e_ = d_;
    d_ = c_;
    c_ = RotateLeft(b_, 30);
    b_ = a_;
    a_ = temp;
  }
  h_[0] += a_;
  h_[1] += b_;
  h_[2] += c_;
  h_[3] += d_;
  h_[4] += e_;
}

void TSecHash::HashBuffer(const void* data, std::int32_t count, std::uint8_t* out) {
  Reset();
  const auto* p = static_cast<const std::uint8_t*>(data);
  const std::uint64_t length = count > 0 ? static_cast<std::uint64_t>(count) : 0;
  std::uint64_t left = length;
  for (; left >= 64; left -= 64, p += 64) {
    std::memcpy(block_, p, 64);
    ProcessBlock();
  }
  std::memset(block_, 0, sizeof block_);
  if (left != 0) std::memcpy(block_, p, left);
  block_[left] = 0x80;
  // The length needs bytes 56 to 63. With 55 bytes left the 0x80 lands at 55 and all fits; with 56
  // it would sit in the length's place, so this block is processed and a zeroed one carries the
  // length.
  if (left >= 56) {
    ProcessBlock();
    std::memset(block_, 0, sizeof block_);
  }
  const std::uint64_t bits = length * 8;
  // A 3-byte text has 24 bits, so block_[63] becomes 24 and the seven bytes before it 0.
  for (int i = 0; i < 8; ++i) block_[63 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  ProcessBlock();
  for (int i = 0; i < 5; ++i) PutLittleEndian(h_[i], out + 4 * i);
  Wipe();
}

// k_ is left alone: it holds only public constants, and Reset fills it again.
void TSecHash::Wipe() {
  WipeBytes(block_, sizeof block_);
  WipeBytes(w_, sizeof w_);
  WipeBytes(h_, sizeof h_);
  for (std::uint32_t* word : {&a_, &b_, &c_, &d_, &e_}) WipeBytes(word, sizeof *word);
}

void TSecHash::HashString(const std::string& text, std::uint8_t* out) {
  HashBuffer(text.data(), static_cast<std::int32_t>(text.size()), out);
}

}  // namespace sdf
