/*
 * Turns compressed input from a source into plain bytes as they are asked for. Each read refills
 * the input buffer when it is empty, hands it to the engine and repeats until the caller's buffer
 * is full, the data ends or the source has no more. Seeking is built on the same reads: forward by
 * discarding output, back to 0 by resetting the engine. The failed and ended flags outlast a
 * single call and are cleared only by that restart.
 */
#include "streams/zlib_stream.h"

namespace sdf {
namespace {

constexpr std::int32_t kSkipChunk = 4096;

[[noreturn]] void Fail() { throw EDecompressionError("error"); }
[[noreturn]] void Refuse() { throw EDecompressionError("Invalid stream operation"); }

// Runs while the base's arguments are evaluated, so an engine that cannot be made raises before
// any part of the stream exists.
std::unique_ptr<TInflater> Started(const TInflaterEngine& engine) {
  std::unique_ptr<TInflater> inflater = engine.Make();
  if (!inflater) Fail();
  return inflater;
}

}  // namespace

TCustomZlibStream::TCustomZlibStream(TStream& source, std::unique_ptr<TInflater> engine)
    : source_(source),
      savedSourcePosition_(source.Position()),
      engine_(std::move(engine)),
      input_(new std::uint8_t[InputChunk]) {}

TCustomZlibStream::~TCustomZlibStream() = default;

void TCustomZlibStream::NotifyProgress() {
  if (ProgressEvent.Handler != nullptr) ProgressEvent.Handler(ProgressEvent.Context, *this);
}

TDecompressionStream::TDecompressionStream(TStream& source)
    : TDecompressionStream(source, InflaterEngines().front()) {}

TDecompressionStream::TDecompressionStream(TStream& source, const TInflaterEngine& engine)
    : TCustomZlibStream(source, Started(engine)) {}

TDecompressionStream::~TDecompressionStream() = default;

std::int32_t TDecompressionStream::ReadData(void* buffer, std::int32_t count) {
  // Tested before count, so that even a read of 0 bytes raises once the stream has failed.
  if (failed_) Fail();
  if (count <= 0 || ended_) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  auto outLeft = static_cast<std::uint32_t>(count);
  // Others may move the source between reads; fetching goes on from where the last fetch left it.
  if (source_.Position() != savedSourcePosition_) source_.SetPosition(savedSourcePosition_);
  // An engine may hold input it has taken but not yet inflated, so a dry source still
  // leaves it calls to give out what it holds.
  bool dry = false;
  while (outLeft > 0) {
    if (availIn_ == 0 && !dry) {
      const std::int32_t got = source_.ReadData(input_.get(), InputChunk);
      dry = got <= 0;
      if (!dry) {
        nextIn_ = input_.get();
        availIn_ = static_cast<std::uint32_t>(got);
        savedSourcePosition_ = source_.Position();
        NotifyProgress();
      }
    }
    // The engine advances the input and output pointers and both counts itself; the loop's end and
    // the returned number rest on outLeft.
    const TInflater::Step step = engine_->Inflate(nextIn_, availIn_, out, outLeft);
    if (step == TInflater::Step::Ended) {
      // Whatever follows the compressed data is not ours to read.
      ended_ = true;
      break;
    }
    // A source that ran out gives a short count, not an error; ended_ stays false, which lets
    // EndsHere tell the two apart.
    if (step == TInflater::Step::Stalled && dry) break;
    // Stalled with input and room to spare would repeat forever.
    if (step != TInflater::Step::Moved) {
      // Set before raising, so that later reads raise at once without calling the engine again.
      failed_ = true;
      Fail();
    }
  }
  return count - static_cast<std::int32_t>(outLeft);
}

// Getting no byte is not enough, since a dry source gives none either; ended_ must be set too.
// When a byte does come, it is consumed and the position moves on by one.
bool TDecompressionStream::EndsHere() {
  unsigned char extra;
  return ReadData(&extra, 1) == 0 && ended_;
}

std::int32_t TDecompressionStream::WriteData(const void*, std::int32_t) { Refuse(); }

std::int32_t TDecompressionStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  const std::int64_t produced = TotalOut();
  if (origin == os::SeekBegin && offset == 0) {
    if (!engine_->Reset()) {
      failed_ = true;
      Fail();
    }
    nextIn_ = input_.get();
    // Input left from the old position is dropped, which makes the next read fetch from the
    // source's start.
    availIn_ = 0;
    source_.SetPosition(0);
    savedSourcePosition_ = 0;
    failed_ = false;
    ended_ = false;
  } else if ((origin == os::SeekCurrent && offset >= 0) ||
             (origin == os::SeekBegin && offset > produced)) {
    // With 10000 bytes produced, a seek to 19000 from the beginning leaves 9000 to discard, in
    // reads of 4096, 4096 and 808. A distance of 0 from the current position inflates nothing,
    // which is how Position gets its answer.
    std::int64_t distance = origin == os::SeekBegin ? offset - produced : offset;
    unsigned char scratch[kSkipChunk];
    while (distance > 0) {
      const std::int32_t wanted = distance < kSkipChunk ? static_cast<std::int32_t>(distance)
                                                        : kSkipChunk;
      // When the data ends early the skip stops without raising, and the result is the position
      // really reached, below the one asked for.
      if (ReadBlock(scratch, wanted) < wanted) break;
      distance -= wanted;
    }
  } else {
    Refuse();
  }
  return static_cast<std::int32_t>(TotalOut());
}

}  // namespace sdf
