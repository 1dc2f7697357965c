/*
 * Carries a stream's reads, writes, seeks and size changes over to a system file handle.
 * TFileStream opens the handle itself and closes it at the end.
 */
#include "streams/stream.h"

#include "os/error.h"

namespace sdf {

void THandleStream::Resize(std::int32_t newSize) {
  // A failure of either call goes unreported, as with the classic family.
  os::FileSeek(handle_, newSize, os::SeekBegin);
  os::FileSetEnd(handle_);
}

EReadError::EReadError(int systemCode)
    : std::runtime_error(os::ErrorText(systemCode)), systemCode_(systemCode) {}

std::int32_t THandleStream::ReadData(void* buffer, std::int32_t count) {
  const std::int32_t got = os::FileRead(handle_, buffer, count);
  // Only a negative count raises; 0 or a short count goes back to the caller.
  if (got < 0) throw EReadError(os::LastErrorCode());
  return got;
}

std::int32_t THandleStream::WriteData(const void* buffer, std::int32_t count) {
  const std::int32_t written = os::FileWrite(handle_, buffer, count);
  // A short write does not raise: the caller must compare the returned count, and the system's
  // code waits in lastError_.
  if (written < count) lastError_ = os::LastErrorCode();
  return written;
}

std::int32_t THandleStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  return os::FileSeek(handle_, offset, origin);
}

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode)
    : THandleStream(os::FileOpen(fileName, mode)) {}

TFileStream::~TFileStream() {
  if (handle_ >= 0) os::FileClose(handle_);
}

}  // namespace sdf
