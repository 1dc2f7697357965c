/*
 * Serves reads out of one block in memory and refills it when the wanted position falls outside
 * it. The caller's position and the source's are tracked apart: a seek changes the first, and
 * SourceAt brings the second into line just before a fetch. A read may take several turns of its
 * loop, some from the block and some from the source.
 */
#include "streams/read_ahead_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sdf {

TReadAheadStream::TReadAheadStream(TStream& source, std::int32_t blockSize)
    : source_(source),
      block_(static_cast<std::size_t>(std::max(blockSize, 1))),
      position_(source.Position()),
      sourcePosition_(position_) {}

std::int32_t TReadAheadStream::ReadData(void* buffer, std::int32_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  const auto blockSize = static_cast<std::int32_t>(block_.size());
  std::int32_t done = 0;
  while (done < count && position_ >= 0) {
    // With a block of 50 bytes from 100 and position_ at 120, inBlock is 20 and up to 30 bytes can
    // be copied.
    const std::int64_t inBlock = static_cast<std::int64_t>(position_) - blockStart_;
    if (inBlock >= 0 && inBlock < blockLength_) {
      const auto n = static_cast<std::int32_t>(
          std::min<std::int64_t>(count - done, blockLength_ - inBlock));
      std::memcpy(out + done, block_.data() + inBlock, static_cast<std::size_t>(n));
      position_ += n;
      done += n;
      continue;
    }
    if (!SourceAt(position_)) break;
    const std::int32_t left = count - done;
    // This path leaves the block and its bounds alone, so a later seek back can still be served
    // from it.
    if (left >= blockSize) {
      const std::int32_t got = source_.ReadData(out + done, left);
      if (got <= 0) break;
      sourcePosition_ += got;
      position_ += got;
      done += got;
      continue;
    }
    const std::int32_t got = source_.ReadData(block_.data(), blockSize);
    if (got <= 0) break;
    blockStart_ = position_;
    blockLength_ = got;
    // Nothing has reached the caller yet; the next turn finds position_ at the block's start and
    // copies from there.
    sourcePosition_ += got;
  }
  return done;
}

std::int32_t TReadAheadStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  std::int64_t target;
  switch (origin) {
    case os::SeekBegin:
      target = offset;
      break;
    case os::SeekCurrent:
      target = static_cast<std::int64_t>(position_) + offset;
      break;
    case os::SeekEnd: {
      const std::int32_t size = source_.SeekTo(0, os::SeekEnd);
      // Asking for the size moved the source to its end, so that is recorded even though position_
      // may stay put.
      sourcePosition_ = size;
      if (size < 0) return -1;
      target = static_cast<std::int64_t>(size) + offset;
      break;
    }
    default:
      return -1;
  }
  if (target < 0 || target > std::numeric_limits<std::int32_t>::max()) return -1;
  position_ = static_cast<std::int32_t>(target);
  return position_;
}

bool TReadAheadStream::SourceAt(std::int32_t position) {
  if (sourcePosition_ == position) return true;
  // A failed seek leaves a value that differs from position, so the next fetch seeks again.
  sourcePosition_ = source_.SeekTo(position, os::SeekBegin);
  return sourcePosition_ == position;
}

}  // namespace sdf
