// The stream family that carries every byte of the program.
//
// Positions and sizes are signed 32-bit. The operations report by their counts (a short
// write is a full disk, a short read the end of the source), with two exceptions: a read the
// system refuses raises EReadError from the handle streams, and the decompression stream
// raises EDecompressionError (zlib_stream.h). The cipher's streams above raise EAESError
// (crypto/aes.h).
//
// Unlike the classic family, the block helpers return what really moved, so that a caller can
// tell a short source or a full disk from success.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "os/file.h"

namespace sdf {

// A read the system refused (an I/O error, a folder opened as a file), not the end of a file:
// the system's code (os/error.h) and its text.
class EReadError : public std::runtime_error {
 public:
  explicit EReadError(int systemCode);
  int SystemCode() const { return systemCode_; }

 private:
  int systemCode_;
};

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  virtual void Resize(std::int32_t newSize);
  // Up to count bytes into buffer; the number read (0 at the end). EReadError, or 0 from a
  // stream that cannot tell, when the read failed.
  virtual std::int32_t ReadData(void* buffer, std::int32_t count) = 0;
  // Up to count bytes from buffer; the number written (0 on failure).
  virtual std::int32_t WriteData(const void* buffer, std::int32_t count) = 0;
  // origin: 0 from the beginning, 1 from the current position, 2 from the end. New position.
  virtual std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) = 0;

  std::int32_t Position();
  void SetPosition(std::int32_t position);
  // Seeks to the end and back; -1 for a stream that cannot tell.
  std::int32_t Size();
  // One ReadData / WriteData when count is not 0; the number that moved.
  std::int32_t ReadBlock(void* buffer, std::int32_t count);
  std::int32_t WriteBlock(const void* buffer, std::int32_t count);
  // Copies count bytes from source (at its position) to this stream (at its position) in chunks
  // of at most CopyChunk bytes. A count of 0 copies the whole source from its position 0.
  // Stops at the end of the source (the first short read) or at a short write; returns the
  // number of bytes written, so that a caller can tell either from success.
  std::int32_t CopyBytesFrom(TStream& source, std::int32_t count);

  static constexpr std::int32_t CopyChunk = 61440;
};

// Seeks source to position and reads count bytes into buffer: true when all of them came. A
// position outside 0 .. 2^31-1 gives false. For readers that must check every length they use.
bool ReadExactlyAt(TStream& source, std::int64_t position, void* buffer, std::int32_t count);

// A stream over an operating-system file handle. It does not own the handle.
class THandleStream : public TStream {
 public:
  explicit THandleStream(os::FileHandle handle) : handle_(handle) {}
  void Resize(std::int32_t newSize) override;
  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t WriteData(const void* buffer, std::int32_t count) override;
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;
  bool IsOpen() const { return handle_ != os::kInvalidHandle; }
  // ReadData raises EReadError when the system refuses the read.
  // The system's code of the last write that took fewer bytes than given (os/error.h); 0 if
  // none did.
  int LastError() const { return lastError_; }

 protected:
  os::FileHandle handle_;
  int lastError_ = 0;
};

// Opens or creates a file (modes in os/file.h) and closes it on destruction. A failed open
// leaves an invalid handle: reads and writes give 0, Position and Size give -1.
class TFileStream : public THandleStream {
 public:
  TFileStream(const std::string& fileName, std::uint16_t mode);
  // Takes a handle opened elsewhere (os::CreateOpenTempFile) and closes it likewise.
  explicit TFileStream(os::FileHandle opened) : THandleStream(opened) {}
  ~TFileStream() override;
};

// At most limit bytes of a source, read forward from its position: a zlib stream inside a
// longer block (the fill bytes behind an entry's data are not its own). Seeking may only
// name the current position (so a decompression stream may rewind a fresh one); writing
// gives 0. The source stays the caller's.
class TLimitedStream : public TStream {
 public:
  TLimitedStream(TStream& source, std::int32_t limit) : source_(source), left_(limit) {}
  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t WriteData(const void*, std::int32_t) override { return 0; }
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;

 private:
  TStream& source_;
  std::int32_t left_;
  std::int32_t position_ = 0;
};

// Takes every byte and keeps none: for reading through contents without keeping them.
class TNullStream : public TStream {
 public:
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void*, std::int32_t count) override { return count; }
  std::int32_t SeekTo(std::int32_t, std::uint16_t) override { return 0; }
};

// Reads and seeks over a block of memory it does not own. The position may lie beyond the size.
class TCustomMemoryStream : public TStream {
 public:
  void AttachMemory(void* memory, std::int32_t size);
  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;
  void* Memory() const { return memory_; }

 protected:
  void* memory_ = nullptr;
  std::int32_t size_ = 0;
  std::int32_t position_ = 0;
};

// A growing memory stream that owns its block; capacity moves in steps of 8192 bytes.
// When memory cannot be had, writes give 0 and Resize leaves the size as it was.
class TMemoryStream : public TCustomMemoryStream {
 public:
  ~TMemoryStream() override;
  void Resize(std::int32_t newSize) override;
  std::int32_t WriteData(const void* buffer, std::int32_t count) override;
  // Rounds capacity up to a multiple of 8192 (0 stays 0) and returns the block for it,
  // or nullptr when it cannot be had.
  virtual void* Reallocate(std::int32_t& capacity);

  bool Reserve(std::int32_t capacity);
  void Empty();
  std::int32_t Capacity() const { return capacity_; }

 private:
  std::int32_t capacity_ = 0;
  std::int64_t blockSize_ = 0;  // what the heap gave, at least capacity_
};

}  // namespace sdf
