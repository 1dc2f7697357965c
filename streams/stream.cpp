/*
 * Builds the helpers of the stream base on its virtual ReadData, WriteData and SeekTo, so a
 * derived stream gets them by supplying those three. Position and size are both obtained by
 * seeking, and copying alternates a read from one stream with a write to the other. The limited
 * stream keeps its own count of bytes left and passes reads on to its source.
 */
#include "streams/stream.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace sdf {

void TStream::Resize(std::int32_t) {}

std::int32_t TStream::Position() { return SeekTo(0, os::SeekCurrent); }

void TStream::SetPosition(std::int32_t position) { SeekTo(position, os::SeekBegin); }

std::int32_t TStream::Size() {
  const std::int32_t position = SeekTo(0, os::SeekCurrent);
  const std::int32_t size = SeekTo(0, os::SeekEnd);
  SeekTo(position, os::SeekBegin);
  return size;
}

std::int32_t TStream::ReadBlock(void* buffer, std::int32_t count) {
  return count != 0 ? ReadData(buffer, count) : 0;
}

std::int32_t TStream::WriteBlock(const void* buffer, std::int32_t count) {
  return count != 0 ? WriteData(buffer, count) : 0;
}

std::int32_t TStream::CopyBytesFrom(TStream& source, std::int32_t count) {
  // Size puts the source back where it found it, so the copy starts from position 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count <= 0) return 0;
  // A count of 100000 takes two rounds, of 61440 and 38560 bytes.
  const std::int32_t chunk = std::min(count, CopyChunk);
  // Left uninitialised: only bytes a read produced are ever written from it.
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[chunk]);
  std::int32_t copied = 0;
  while (copied < count) {
    const std::int32_t wanted = std::min(count - copied, chunk);
    const std::int32_t got = source.ReadBlock(buffer.get(), wanted);
    if (got <= 0) break;
    const std::int32_t written = WriteBlock(buffer.get(), got);
    // The bytes of a short write are counted before the loop ends, so the result matches what was
    // really written.
    if (written > 0) copied += written;
    // A short read is the end of the source; a short write is a full disk.
    if (written != got || got < wanted) break;
  }
  return copied;
}

bool ReadExactlyAt(TStream& source, std::int64_t position, void* buffer, std::int32_t count) {
  // Checked before narrowing: 2^32 would otherwise turn into position 0 and read the wrong bytes.
  if (position < 0 || position > std::numeric_limits<std::int32_t>::max()) return false;
  const auto at = static_cast<std::int32_t>(position);
  return source.SeekTo(at, os::SeekBegin) == at && source.ReadBlock(buffer, count) == count;
}

std::int32_t TLimitedStream::ReadData(void* buffer, std::int32_t count) {
  // With 10 bytes left, a request for 64 asks the source for 10; position_ and left_ then move by
  // what came.
  const std::int32_t got = source_.ReadData(buffer, std::min(count, left_));
  if (got <= 0) return 0;
  left_ -= got;
  position_ += got;
  return got;
}

std::int32_t TLimitedStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  const bool stays = (origin == os::SeekBegin && offset == position_) ||
                     (origin == os::SeekCurrent && offset == 0);
  return stays ? position_ : -1;
}

}  // namespace sdf
