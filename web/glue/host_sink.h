// Where saved bytes leave the module: a write-only stream that hands them to the page in
// chunks of up to ChunkSize bytes (the page writes them to the chosen file or keeps them as a
// Blob's parts), so that the module never holds a whole file.
#pragma once

#include <cstdint>
#include <vector>

#include "streams/stream.h"

namespace sdf::web {

class THostSink : public TStream {
 public:
  THostSink() { buffer_.reserve(ChunkSize); }
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void* buffer, std::int32_t count) override;
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;
  // Hands over what is buffered; call once the last byte is written.
  void Flush();
  // [bytes, bytes + count) are a copy of the caller's own bytes: the first write from within
  // them is handed over as a range of the caller's instead of being copied out once more.
  void Lend(const std::uint8_t* bytes, std::size_t count);

  static constexpr std::size_t ChunkSize = 1 << 20;

 private:
  std::vector<std::uint8_t> buffer_;
  const std::uint8_t* lent_ = nullptr;
  std::size_t lentCount_ = 0;
  std::int64_t written_ = 0;
};

}  // namespace sdf::web
