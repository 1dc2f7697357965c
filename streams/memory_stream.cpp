#include "streams/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sdf {
namespace {

constexpr std::int64_t kCapacityStep = 8192;
constexpr std::int64_t kLargestCapacity = INT32_MAX / kCapacityStep * kCapacityStep;

// Positions wrap at 32 bits like the registers they were once kept in; defined here, where
// plain signed addition would not be.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void TCustomMemoryStream::AttachMemory(void* memory, std::int32_t size) {
  memory_ = memory;
  size_ = size;
}

std::int32_t TCustomMemoryStream::ReadData(void* buffer, std::int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  const std::int64_t left = static_cast<std::int64_t>(size_) - position_;
  const std::int32_t n = left < count ? static_cast<std::int32_t>(left) : count;
  if (n <= 0) return 0;
  std::memcpy(buffer, static_cast<const char*>(memory_) + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int32_t TCustomMemoryStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  switch (origin) {
    case os::SeekBegin: position_ = offset; break;
    case os::SeekCurrent: position_ = WrappingAdd(position_, offset); break;
    case os::SeekEnd: position_ = WrappingAdd(size_, offset); break;
    default: break;
  }
  return position_;
}

TMemoryStream::~TMemoryStream() { Empty(); }

void* TMemoryStream::Reallocate(std::int32_t& capacity) {
  if (capacity < 0) return nullptr;
  const std::int64_t rounded = (capacity + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
  if (rounded > kLargestCapacity) return nullptr;
  capacity = static_cast<std::int32_t>(rounded);
  if (capacity == capacity_) return memory_;
  if (capacity == 0) {
    std::free(memory_);
    blockSize_ = 0;
    return nullptr;
  }
  // The capacity moves in steps of 8192, but the block underneath grows by half again when it
  // must grow: a stream written in chunks of 60 KiB would otherwise be moved once per chunk.
  if (capacity <= blockSize_ && capacity >= blockSize_ / 2) return memory_;
  std::int64_t size = capacity;
  if (capacity > blockSize_) {
    size = std::min(std::max(size, blockSize_ + blockSize_ / 2), kLargestCapacity);
  }
  void* block = std::realloc(memory_, static_cast<std::size_t>(size));
  if (block == nullptr && size > capacity) {
    size = capacity;
    block = std::realloc(memory_, static_cast<std::size_t>(size));
  }
  // On failure the old block stays valid and owned by this stream.
  if (block != nullptr) blockSize_ = size;
  return block;
}

bool TMemoryStream::Reserve(std::int32_t capacity) {
  void* memory = Reallocate(capacity);
  if (memory == nullptr && capacity != 0) return false;
  memory_ = memory;
  capacity_ = capacity;
  return true;
}

void TMemoryStream::Empty() {
  Reserve(0);
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::Resize(std::int32_t newSize) {
  if (newSize < 0 || !Reserve(newSize)) return;
  size_ = newSize;
  if (position_ > newSize) position_ = size_;
}

std::int32_t TMemoryStream::WriteData(const void* buffer, std::int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  const std::int64_t end = static_cast<std::int64_t>(position_) + count;
  if (end <= 0 || end > INT32_MAX) return 0;
  if (end > size_) {
    if (end > capacity_ && !Reserve(static_cast<std::int32_t>(end))) return 0;
    size_ = static_cast<std::int32_t>(end);
  }
  if (count > 0) {
    std::memcpy(static_cast<char*>(memory_) + position_, buffer, static_cast<std::size_t>(count));
  }
  position_ = static_cast<std::int32_t>(end);
  return count;
}

}  // namespace sdf
