// The processor's AES instructions. Our schedule is already the equivalent inverse cipher's
// (round keys 1..13 through InvMixColumns), which is what AESDEC expects, so it loads as is.
#include "crypto/aes.h"
#include "crypto/aes_backend.h"

#ifdef SDF_AES_X86

#include <emmintrin.h>
#include <wmmintrin.h>

namespace sdf {
namespace {

// CBC decryption is parallel across blocks; eight in flight hide the instruction latency.
constexpr std::size_t kLanes = 8;

}  // namespace

namespace aes_backend {

__attribute__((target("aes,sse2"))) void InstructionsDecryptCbc(
    const AesDecryptionSchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
    std::size_t blocks, std::uint8_t* chain) {
  // Aligned, so that AESDEC takes the round keys straight from memory and the registers stay
  // free for the blocks in flight.
  alignas(16) __m128i rk[15];
  for (int r = 0; r < 15; ++r)
    rk[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(schedule.Words + 4 * r));
  __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  auto* src = reinterpret_cast<const __m128i*>(in);
  auto* dst = reinterpret_cast<__m128i*>(out);

  for (; blocks >= kLanes; blocks -= kLanes, src += kLanes, dst += kLanes) {
    __m128i state[kLanes];
    for (std::size_t i = 0; i < kLanes; ++i)
      state[i] = _mm_xor_si128(_mm_loadu_si128(src + i), rk[14]);
    for (int r = 13; r >= 1; --r)
      for (std::size_t i = 0; i < kLanes; ++i) state[i] = _mm_aesdec_si128(state[i], rk[r]);
    for (std::size_t i = 0; i < kLanes; ++i) state[i] = _mm_aesdeclast_si128(state[i], rk[0]);
    // Stored from the last block back, each chained with the cipher block before it, read
    // again from memory before an in-place store overwrites it.
    const __m128i last = _mm_loadu_si128(src + kLanes - 1);
    for (std::size_t i = kLanes - 1; i > 0; --i)
      _mm_storeu_si128(dst + i, _mm_xor_si128(state[i], _mm_loadu_si128(src + i - 1)));
    _mm_storeu_si128(dst, _mm_xor_si128(state[0], previous));
    previous = last;
  }
  for (; blocks != 0; --blocks, ++src, ++dst) {
    const __m128i cipher = _mm_loadu_si128(src);
    __m128i state = _mm_xor_si128(cipher, rk[14]);
    for (int r = 13; r >= 1; --r) state = _mm_aesdec_si128(state, rk[r]);
    state = _mm_aesdeclast_si128(state, rk[0]);
    _mm_storeu_si128(dst, _mm_xor_si128(state, previous));
    previous = cipher;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), previous);
}

}  // namespace aes_backend
}  // namespace sdf

#endif
