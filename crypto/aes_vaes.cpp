// The wide form of the AES instructions (VAES): one instruction works on two blocks in a
// 256-bit register, twice the throughput of AESDEC where the processor has it.
#include "crypto/aes.h"

#include "crypto/aes_backend.h"

#ifdef SDF_AES_X86

#include <immintrin.h>

namespace sdf {
namespace {

// Eight registers of two blocks each: enough in flight to keep both AES units busy.
constexpr std::size_t kRegisters = 8;
constexpr std::size_t kBlocksPerRound = 2 * kRegisters;

__attribute__((target("avx2,vaes"), always_inline)) inline __m256i RoundKey(const __m128i* keys,
                                                                            int r) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(keys + r));
}

}  // namespace

namespace aes_backend {

// Round keys are broadcast from the schedule at each use and nothing 256 bits wide lives on
// the stack: mingw-w64's GCC cannot align such stack slots.
__attribute__((target("avx2,vaes"))) void WideInstructionsDecryptCbc(
    const AesDecryptionSchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
    std::size_t blocks, std::uint8_t* chain) {
  const auto* keys = reinterpret_cast<const __m128i*>(schedule.Words);
  __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  auto* src = reinterpret_cast<const __m128i*>(in);
  auto* dst = reinterpret_cast<__m128i*>(out);

  for (; blocks >= kBlocksPerRound;
       blocks -= kBlocksPerRound, src += kBlocksPerRound, dst += kBlocksPerRound) {
    __m256i state[kRegisters];
    const __m256i last = RoundKey(keys, 14);
    for (std::size_t i = 0; i < kRegisters; ++i)
      state[i] =
          _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i)), last);
    for (int r = 13; r >= 1; --r) {
      const __m256i k = RoundKey(keys, r);
      for (std::size_t i = 0; i < kRegisters; ++i) state[i] = _mm256_aesdec_epi128(state[i], k);
    }
    const __m256i first = RoundKey(keys, 0);
    for (std::size_t i = 0; i < kRegisters; ++i)
      state[i] = _mm256_aesdeclast_epi128(state[i], first);
    // Each pair is chained with the pair one block before it; stored from the last back so
    // that an in-place store never overwrites a chain block still to be read.
    const __m128i nextPrevious = _mm_loadu_si128(src + kBlocksPerRound - 1);
    for (std::size_t i = kRegisters - 1; i > 0; --i)
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(dst + 2 * i),
          _mm256_xor_si256(state[i],
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i - 1))));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dst),
        _mm256_xor_si256(state[0], _mm256_set_m128i(_mm_loadu_si128(src), previous)));
    previous = nextPrevious;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), previous);
  if (blocks != 0)
    InstructionsDecryptCbc(schedule, reinterpret_cast<const std::uint8_t*>(src),
                           reinterpret_cast<std::uint8_t*>(dst), blocks, chain);
}

}  // namespace aes_backend
}  // namespace sdf

#endif
