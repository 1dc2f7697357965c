// Reads a source stream through a block read ahead: reads and seeks that stay inside the block
// never reach the source, and a seek is passed on only when a read needs the source somewhere
// else. For readers that walk a file in small steps (an entry's header and name take 28 and 16
// bytes). A read of a block or more goes straight to the caller's buffer. Writing gives 0.
// The source stays the caller's, and nothing else may move it while this stream reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "streams/stream.h"

namespace sdf {

class TReadAheadStream : public TStream {
 public:
  explicit TReadAheadStream(TStream& source, std::int32_t blockSize = 65536);

  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t WriteData(const void*, std::int32_t) override { return 0; }
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;

 private:
  bool SourceAt(std::int32_t position);

  TStream& source_;
  std::vector<std::uint8_t> block_;
  std::int32_t blockStart_ = 0;   // where block_[0] stands in the source
  std::int32_t blockLength_ = 0;  // bytes of block_ that hold the source's
  std::int32_t position_;
  std::int32_t sourcePosition_;   // where the source stands; -1 when unknown
};

}  // namespace sdf
