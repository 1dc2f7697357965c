// SHA-1 of the password, laid out as five little-endian words (each 4-byte group of the
// standard digest reversed), which is how packages store it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sdf {

using SecDigest = std::array<std::uint8_t, 20>;

class TSecHash {
 public:
  void Reset();
  void ProcessBlock();
  // Digest of count bytes at data into out (20 bytes, H0..H4 little-endian). The password's
  // bytes pass through the block and the schedule: nothing of them is left once out is written.
  void HashBuffer(const void* data, std::int32_t count, std::uint8_t* out);
  void HashString(const std::string& text, std::uint8_t* out);

 private:
  void Wipe();

  std::uint32_t a_ = 0, b_ = 0, c_ = 0, d_ = 0, e_ = 0;
  std::uint32_t h_[5] = {};
  std::uint8_t block_[64] = {};
  std::uint32_t w_[80] = {};
  std::uint32_t k_[80] = {};
};

}  // namespace sdf
