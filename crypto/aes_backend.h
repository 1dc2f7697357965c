// The two block-cipher backends behind AesDecryptCbc. Private to crypto/; each backend keeps
// its own code (tables, intrinsics) in its .cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/aes.h"

// The instruction backends exist for x86 only; elsewhere the table path serves alone.
#if defined(__x86_64__) || defined(__i386__)
#define SDF_AES_X86 1
#endif

namespace sdf {
namespace aes_backend {

void TableDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in,
                     std::uint8_t* out, std::size_t blocks, std::uint8_t* chain);

// Only to be called when AesInstructionsAvailable() is true.
void InstructionsDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in,
                            std::uint8_t* out, std::size_t blocks, std::uint8_t* chain);

// Only to be called when AesWideInstructionsAvailable() is true.
void WideInstructionsDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in,
                                std::uint8_t* out, std::size_t blocks, std::uint8_t* chain);

}  // namespace aes_backend
}  // namespace sdf
