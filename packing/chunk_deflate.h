// One entry's zlib stream made of chunks that workers deflate at once: every chunk is a raw
// deflate run primed with the 32 KiB in front of it and ended by a sync flush (the last chunk
// by the final block), so the chunks joined behind one zlib header, followed by their Adler-32
// sums combined, are one ordinary zlib stream. Chunks are cut at fixed offsets, so the stream
// is the same however many workers made it.
#pragma once

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdf::tools {

constexpr std::size_t kDeflateChunk = 1 << 20;
constexpr std::size_t kDeflateDictionary = 32 * 1024;

// The two bytes in front of the chunks: deflate with the default window, no dictionary, the
// level's class as zlib itself writes it.
std::array<std::uint8_t, 2> ZlibHeader(int level);

// Adler-32 in big-endian order, the four bytes after the last chunk.
std::array<std::uint8_t, 4> ZlibTrailer(std::uint32_t adler);

// A worker's deflate state, kept from chunk to chunk (setting one up costs more than a small
// file's deflating).
class TChunkDeflater {
 public:
  explicit TChunkDeflater(int level);
  ~TChunkDeflater();
  TChunkDeflater(const TChunkDeflater&) = delete;
  TChunkDeflater& operator=(const TChunkDeflater&) = delete;

  // Appends the deflated chunk to out. dictionary: the bytes just before it (none for the
  // first chunk); last: the stream ends with it. stored: stored blocks only, for data that does
  // not shrink. Raises EPackError when zlib fails.
  void Deflate(const std::uint8_t* dictionary, std::size_t dictionaryLength,
               const std::uint8_t* data, std::size_t length, bool last, bool stored,
               std::vector<std::uint8_t>& out);

  // True when a sample from the start of data does not shrink at all: deflating such data
  // costs time and gains nothing (random or already compressed bytes).
  bool LooksIncompressible(const std::uint8_t* data, std::size_t length);

 private:
  void Run(z_stream& z, const std::uint8_t* data, std::size_t length, int flush,
           std::vector<std::uint8_t>& out);

  z_stream packed_{};
  z_stream stored_{};
  std::vector<std::uint8_t> sample_;
};

}  // namespace sdf::tools
