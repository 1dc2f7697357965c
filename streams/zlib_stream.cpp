#include "streams/zlib_stream.h"

namespace sdf {
namespace {

constexpr std::int32_t kSkipChunk = 4096;

[[noreturn]] void Fail() { throw EDecompressionError("error"); }
[[noreturn]] void Refuse() { throw EDecompressionError("Invalid stream operation"); }

}  // namespace

TCustomZlibStream::TCustomZlibStream(TStream& source)
    : source_(source),
      savedSourcePosition_(source.Position()),
      input_(new unsigned char[InputChunk]) {}

TCustomZlibStream::~TCustomZlibStream() = default;

void TCustomZlibStream::NotifyProgress() {
  if (ProgressEvent.Handler != nullptr) ProgressEvent.Handler(ProgressEvent.Context, *this);
}

TDecompressionStream::TDecompressionStream(TStream& source) : TCustomZlibStream(source) {
  zstream_.next_in = input_.get();
  zstream_.avail_in = 0;
  if (inflateInit_(&zstream_, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) < 0) Fail();
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&zstream_); }

std::int32_t TDecompressionStream::ReadData(void* buffer, std::int32_t count) {
  if (failed_) Fail();
  if (count <= 0 || ended_) return 0;
  zstream_.next_out = static_cast<Bytef*>(buffer);
  zstream_.avail_out = static_cast<uInt>(count);
  if (source_.Position() != savedSourcePosition_) source_.SetPosition(savedSourcePosition_);
  while (zstream_.avail_out > 0) {
    if (zstream_.avail_in == 0) {
      const std::int32_t got = source_.ReadData(input_.get(), InputChunk);
      if (got <= 0) break;
      zstream_.next_in = input_.get();
      zstream_.avail_in = static_cast<uInt>(got);
      savedSourcePosition_ = source_.Position();
      NotifyProgress();
    }
    const int result = inflate(&zstream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      // Whatever follows the compressed data is not ours to read.
      ended_ = true;
      break;
    }
    // Only Z_OK promises progress (zlib reports a call that moved nothing as Z_BUF_ERROR).
    // Z_NEED_DICT would repeat forever; a preset dictionary is no part of a package.
    if (result != Z_OK) {
      failed_ = true;
      Fail();
    }
  }
  return count - static_cast<std::int32_t>(zstream_.avail_out);
}

std::int32_t TDecompressionStream::WriteData(const void*, std::int32_t) { Refuse(); }

std::int32_t TDecompressionStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  const std::int64_t produced = TotalOut();
  if (origin == os::SeekBegin && offset == 0) {
    if (inflateReset(&zstream_) < 0) {
      failed_ = true;
      Fail();
    }
    zstream_.next_in = input_.get();
    zstream_.avail_in = 0;
    source_.SetPosition(0);
    savedSourcePosition_ = 0;
    failed_ = false;
    ended_ = false;
  } else if ((origin == os::SeekCurrent && offset >= 0) ||
             (origin == os::SeekBegin && offset > produced)) {
    std::int64_t distance = origin == os::SeekBegin ? offset - produced : offset;
    unsigned char scratch[kSkipChunk];
    while (distance > 0) {
      const std::int32_t wanted = distance < kSkipChunk ? static_cast<std::int32_t>(distance)
                                                        : kSkipChunk;
      if (ReadBlock(scratch, wanted) < wanted) break;
      distance -= wanted;
    }
  } else {
    Refuse();
  }
  return static_cast<std::int32_t>(TotalOut());
}

}  // namespace sdf
