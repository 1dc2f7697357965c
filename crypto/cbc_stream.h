// A read-only stream that decrypts AES-256-CBC on the fly: length bytes of cipher text read
// forward from source's current position, handed out as plain text in large chunks. For
// readers that stream a package entry straight into inflation or a file (sdfx), where the
// program itself goes through temporary files.
//
// length must be a multiple of 16: otherwise the constructor raises EAESError
// "Invalid buffer size for decryption". A source that ends early raises "Stream read error".
// Position is the count of plain bytes handed out; Size is length. Seeking to the current
// position is allowed (so a decompression stream may "rewind" a fresh one); a seek to the end
// answers length without moving, so that Size works; any other seek gives -1. Writing gives 0.
// After a read error every later read raises again. The source stays the caller's.
#pragma once

#include <cstdint>
#include <memory>

#include "crypto/aes.h"
#include "streams/stream.h"

namespace sdf {

class TCbcDecryptionStream : public TStream {
 public:
  TCbcDecryptionStream(TStream& source, std::int32_t length, const AesKey256& key,
                       const AesBlock& iv = AesBlock{}, AesPath path = AesPath::Auto);
  ~TCbcDecryptionStream() override;

  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t WriteData(const void* buffer, std::int32_t count) override;
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace sdf
