/*
 * Chooses the block-cipher backend anew on each call, stepping down from wide instructions to
 * plain ones to the table as the processor allows. A single block takes the same route as a CBC
 * run of length one.
 */
#include "crypto/aes.h"
#include "crypto/aes_backend.h"

namespace sdf {

void AesDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks, AesBlock& chain, AesPath path) {
  // Instructions skips the first test; Table fails both and so reaches the last branch on any
  // processor.
  const bool wide = path == AesPath::Auto || path == AesPath::WideInstructions;
  if (wide && AesWideInstructionsAvailable())
    aes_backend::WideInstructionsDecryptCbc(schedule, in, out, blocks, chain.data());
  else if (path != AesPath::Table && AesInstructionsAvailable())
    aes_backend::InstructionsDecryptCbc(schedule, in, out, blocks, chain.data());
  else
    aes_backend::TableDecryptCbc(schedule, in, out, blocks, chain.data());
}

void AesDecryptBlock(const AesBlock& in, const AesDecryptionSchedule& schedule, AesBlock& out,
                     AesPath path) {
  AesBlock zeroChain{};  // xor with zero leaves the bare block decryption
  AesDecryptCbc(schedule, in.data(), out.data(), 1, zeroChain, path);
}

}  // namespace sdf
