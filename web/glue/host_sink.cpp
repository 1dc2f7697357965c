/*
 * Passes written bytes to the page's script, gathered into chunks of 1 MiB or, when they lie
 * within the lent range, as an offset and a length without copying them out. WriteData chooses
 * between the two ways, and Lend sets the range for the writes after it. A last partial chunk
 * stays in buffer_ until Flush is called.
 */
#include "web/glue/host_sink.h"

#include <emscripten.h>

#include <algorithm>

namespace sdf::web {
namespace {

// clang-format off
EM_JS(void, HostOutput, (const void* bytes, int count), { Module.sdfHost.output(bytes, count); });
EM_JS(void, HostPassOn, (int offset, int count), { Module.sdfHost.passOn(offset, count); });
// clang-format on

}  // namespace

std::int32_t THostSink::WriteData(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (lent_ && bytes >= lent_ && bytes + count <= lent_ + lentCount_) {
    // Bytes buffered earlier must go first, or the page would get them after this range.
    Flush();
    HostPassOn(static_cast<int>(bytes - lent_), count);
    lent_ = nullptr;  // the caller's bytes are handed over once
    written_ += count;
    return count;
  }
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    const std::size_t take = std::min(left, ChunkSize - buffer_.size());
    buffer_.insert(buffer_.end(), bytes, bytes + take);
    bytes += take;
    left -= take;
    if (buffer_.size() == ChunkSize) Flush();
  }
  written_ += count;
  return count;
}

std::int32_t THostSink::SeekTo(std::int32_t offset, std::uint16_t origin) {
  // Only telling the position, which the block helpers ask for.
  if (origin != 1 || offset != 0 || written_ > INT32_MAX) return -1;
  return static_cast<std::int32_t>(written_);
}

void THostSink::Lend(const std::uint8_t* bytes, std::size_t count) {
  lent_ = bytes;
  lentCount_ = count;
}

void THostSink::Flush() {
  if (buffer_.empty()) return;
  HostOutput(buffer_.data(), static_cast<int>(buffer_.size()));
  buffer_.clear();
}

}  // namespace sdf::web
