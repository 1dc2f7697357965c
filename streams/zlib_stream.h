// Inflation on the fly from a source stream, as a read-only stream of the same family.
//
// The source stays the caller's. Input is fetched in chunks of InputChunk bytes; the progress
// event fires once per fetch, before that chunk is inflated. Position counts the bytes inflated
// so far; setting it to 0 restarts from position 0 of the source, forward seeks inflate and
// discard, anything else raises EDecompressionError("Invalid stream operation"). Damaged data
// raises EDecompressionError("error"), and so does a stream that asks for a preset dictionary.
// When the source runs dry, or the compressed data ends, ReadData returns what it produced;
// reads after the end give 0 and touch the source no more. Once a read has failed, the stream
// stays failed: every later read raises again, until Position = 0 restarts it.
//
// The inflation itself is the build's first engine (inflater.h) unless one is given.
//
// Reading a stated number of bytes proves nothing by itself: the Adler-32 value is checked
// only at the end of its stream. A reader that took what it expected calls EndsHere.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "streams/inflater.h"
#include "streams/stream.h"

namespace sdf {

class EZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

// A handler with its context; the handler gets the context and the sending stream.
struct TProgressEvent {
  void (*Handler)(void* context, TStream& sender) = nullptr;
  void* Context = nullptr;
};

class TCustomZlibStream : public TStream {
 public:
  TCustomZlibStream(TStream& source, std::unique_ptr<TInflater> engine);
  ~TCustomZlibStream() override;

  TProgressEvent ProgressEvent;
  virtual void NotifyProgress();

  static constexpr std::int32_t InputChunk = 65536;

 protected:
  TStream& source_;
  std::int32_t savedSourcePosition_;
  std::unique_ptr<TInflater> engine_;
  std::unique_ptr<std::uint8_t[]> input_;
  const std::uint8_t* nextIn_ = nullptr;
  std::uint32_t availIn_ = 0;
};

class TDecompressionStream : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(TStream& source);
  // With an engine of InflaterEngines(); raises EDecompressionError when it cannot start.
  TDecompressionStream(TStream& source, const TInflaterEngine& engine);
  ~TDecompressionStream() override;

  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t WriteData(const void* buffer, std::int32_t count) override;  // always raises
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;

  // True when the compressed data ends at the current position: zlib reached its stream end
  // with a good checksum and has no byte more to give. False when more bytes would come out,
  // or when the source runs dry before the end. Damage on the way raises as ReadData does.
  bool EndsHere();

  // Bytes inflated so far; the same as Position, without the call.
  std::int64_t TotalOut() const { return static_cast<std::int64_t>(engine_->TotalOut()); }

 private:
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace sdf
