#include "streams/stream.h"

#include <cstdlib>
#include <cstring>

namespace sdf {
namespace {

constexpr std::int64_t kCapacityStep = 8192;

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
  if (rounded > INT32_MAX) return nullptr;
  capacity = static_cast<std::int32_t>(rounded);
  if (capacity == capacity_) return memory_;
  if (capacity == 0) {
    std::free(memory_);
    return nullptr;
  }
  // On failure the old block stays valid and owned by this stream.
  return std::realloc(memory_, static_cast<std::size_t>(capacity));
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
