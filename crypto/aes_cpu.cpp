// Which AES instructions the processor offers, asked once.
#include "crypto/aes.h"
#include "crypto/aes_backend.h"

#ifdef SDF_AES_X86
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace sdf {

#ifdef SDF_AES_X86

namespace {

struct Features {
  bool aes = false;
  bool wide = false;
};

__attribute__((target("xsave"))) bool OsSavesVectorState() {
  return (_xgetbv(0) & 0x6) == 0x6;  // XMM and YMM state
}

Features Detect() {
  Features f;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  f.aes = (ecx & bit_AES) != 0 && (edx & bit_SSE2) != 0;
  if (!f.aes || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0 || !OsSavesVectorState()) return f;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
    f.wide = (ebx & bit_AVX2) != 0 && (ecx & bit_VAES) != 0;
  return f;
}

const Features& Processor() {
  static const Features features = Detect();  // a fact of the processor, not state
  return features;
}

}  // namespace

bool AesInstructionsAvailable() { return Processor().aes; }
bool AesWideInstructionsAvailable() { return Processor().wide; }

#else  // no AES instructions on this architecture

bool AesInstructionsAvailable() { return false; }
bool AesWideInstructionsAvailable() { return false; }

namespace aes_backend {
// Never chosen here; they exist so that the dispatch links.
void InstructionsDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in,
                            std::uint8_t* out, std::size_t blocks, std::uint8_t* chain) {
  TableDecryptCbc(schedule, in, out, blocks, chain);
}
void WideInstructionsDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in,
                                std::uint8_t* out, std::size_t blocks, std::uint8_t* chain) {
  TableDecryptCbc(schedule, in, out, blocks, chain);
}
}  // namespace aes_backend

#endif

}  // namespace sdf
