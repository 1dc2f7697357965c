// AES-256 decryption (FIPS-197 equivalent inverse cipher) and the CBC stream loop.
//
// Block decryption uses the processor's AES instructions when present and the table-driven
// cipher otherwise; all paths give the same bytes. The stream loop moves data in chunks but keeps
// the observable behaviour of a block-at-a-time loop: the same output, the same progress
// values in the same order, the same errors, the same bytes in the destination after one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "crypto/secret.h"
#include "streams/stream.h"

namespace sdf {

// The key is the password's first 32 bytes: cleared when it goes.
struct AesKey256 : std::array<std::uint8_t, 32> {
  AesKey256() : std::array<std::uint8_t, 32>{} {}
  AesKey256(const std::array<std::uint8_t, 32>& bytes) : std::array<std::uint8_t, 32>(bytes) {}
  AesKey256(const AesKey256&) = default;
  AesKey256& operator=(const AesKey256&) = default;
  ~AesKey256() { WipeBytes(data(), size()); }
};
using AesBlock = std::array<std::uint8_t, 16>;

// Round keys 0..14 of the equivalent inverse cipher, one 32-bit little-endian word per column;
// as secret as the key.
struct AesDecryptionSchedule {
  std::uint32_t Words[60];
  ~AesDecryptionSchedule() { WipeBytes(Words, sizeof Words); }
};

class EAESError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plain bytes written so far; may be empty (no progress).
using AesProgressProc = std::function<void(std::int32_t done)>;

// Which block cipher runs. Auto picks the widest AES instructions the processor has.
// WideInstructions (two blocks per instruction) falls back to Instructions, and Instructions
// to Table, on a processor without them.
enum class AesPath { Auto, Table, Instructions, WideInstructions };
bool AesInstructionsAvailable();
bool AesWideInstructionsAvailable();

void AesExpandDecryptionKey(const AesKey256& key, AesDecryptionSchedule& schedule);
void AesDecryptBlock(const AesBlock& in, const AesDecryptionSchedule& schedule, AesBlock& out,
                     AesPath path = AesPath::Auto);
// CBC over blocks whole blocks from in to out (the same buffer allowed). chain holds the cipher
// block before in on entry and the last cipher block of in on return.
void AesDecryptCbc(const AesDecryptionSchedule& schedule, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks, AesBlock& chain, AesPath path = AesPath::Auto);

// count 0: the whole source from position 0; otherwise min(count, what remains).
// Raises EAESError "Invalid buffer size for decryption", "Stream read error", "Stream write error".
void AesDecryptStream(TStream& source, std::int32_t count, const AesKey256& key,
                      const AesProgressProc& progress, TStream& dest, const AesBlock& iv,
                      AesPath path = AesPath::Auto);
void AesDecryptStreamExpanded(TStream& source, std::int32_t count,
                              const AesDecryptionSchedule& schedule,
                              const AesProgressProc& progress, TStream& dest, const AesBlock& iv,
                              AesPath path = AesPath::Auto);

// 32 zero bytes with the first min(32, length) bytes of the decoded password over them.
AesKey256 MakeAesKey(const std::string& decodedPassword);

}  // namespace sdf
