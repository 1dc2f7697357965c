// The deflate engine behind the decompression stream (zlib_stream.h). zlib is in every build
// (the decryptor's dependency); a build may put a faster engine first (the Linux build takes
// ISA-L's). Every engine reads the zlib wrapper and checks its Adler-32 checksum at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sdf {

class TInflater {
 public:
  enum class Step {
    Moved,    // took input or gave output; call again with more of either
    Stalled,  // could move nothing with what it was given: it needs more input
    Ended,    // the zlib stream ended in this call and its checksum matched
    Damaged,  // bad data, a bad checksum, a preset dictionary, or no progress possible
  };

  virtual ~TInflater() = default;
  // Inflates from in (inLeft bytes) into out (outLeft bytes free), advancing both past what
  // was used. Input behind the end of the stream is left unused.
  virtual Step Inflate(const std::uint8_t*& in, std::uint32_t& inLeft, std::uint8_t*& out,
                       std::uint32_t& outLeft) = 0;
  // Starts a new stream; false when the engine cannot.
  virtual bool Reset() = 0;
  // Bytes given out since the start of the stream.
  virtual std::uint64_t TotalOut() const = 0;
};

struct TInflaterEngine {
  const char* Name;
  std::unique_ptr<TInflater> (*Make)();  // nullptr when the engine cannot start
};

// The engines of this build, the decompression stream's own first.
const std::vector<TInflaterEngine>& InflaterEngines();

std::unique_ptr<TInflater> MakeZlibInflater();

}  // namespace sdf
