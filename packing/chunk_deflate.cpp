#include "packing/chunk_deflate.h"

#include "packing/pack_error.h"

namespace sdf::tools {

namespace {

// Long enough for text to shrink at any level, short enough to cost little beside a file.
constexpr std::size_t kSample = 4096;

void Start(z_stream& z, int level) {
  // Raw deflate: the zlib wrapper is written once for the joined chunks.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw EPackError("zlib cannot start");
  }
}

}  // namespace

std::array<std::uint8_t, 2> ZlibHeader(int level) {
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelClass << 6);
  header += 31 - header % 31;
  return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

std::array<std::uint8_t, 4> ZlibTrailer(std::uint32_t adler) {
  return {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
          static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
}

TChunkDeflater::TChunkDeflater(int level) {
  Start(packed_, level);
  try {
    Start(stored_, 0);
  } catch (...) {
    deflateEnd(&packed_);
    throw;
  }
}

TChunkDeflater::~TChunkDeflater() {
  deflateEnd(&packed_);
  deflateEnd(&stored_);
}

void TChunkDeflater::Deflate(const std::uint8_t* dictionary, std::size_t dictionaryLength,
                             const std::uint8_t* data, std::size_t length, bool last, bool stored,
                             std::vector<std::uint8_t>& out) {
  z_stream& z = stored ? stored_ : packed_;
  if (deflateReset(&z) != Z_OK) throw EPackError("compression failed");
  // Stored blocks refer to nothing before them; the dictionary only helps matching.
  if (!stored && dictionaryLength > 0 &&
      deflateSetDictionary(&z, dictionary, static_cast<uInt>(dictionaryLength)) != Z_OK) {
    throw EPackError("compression failed");
  }
  Run(z, data, length, last ? Z_FINISH : Z_SYNC_FLUSH, out);
}

bool TChunkDeflater::LooksIncompressible(const std::uint8_t* data, std::size_t length) {
  const std::size_t sample = length < kSample ? length : kSample;
  if (deflateReset(&packed_) != Z_OK) throw EPackError("compression failed");
  sample_.clear();
  Run(packed_, data, sample, Z_FINISH, sample_);
  return sample_.size() >= sample;
}

void TChunkDeflater::Run(z_stream& z, const std::uint8_t* data, std::size_t length, int flush,
                         std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + deflateBound(&z, static_cast<uLong>(length)) + 16);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(length);
  std::size_t used = start;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    const int result = deflate(&z, flush);
    used = out.size() - z.avail_out;
    if (result == Z_STREAM_END) break;
    // Z_BUF_ERROR means no room was left to move on, which the loop then makes.
    if (result != Z_OK && !(result == Z_BUF_ERROR && z.avail_out == 0)) {
      throw EPackError("compression failed");
    }
    // A sync flush is complete once deflate leaves room unused with no input left.
    if (flush == Z_SYNC_FLUSH && z.avail_in == 0 && z.avail_out > 0) break;
  }
  out.resize(used);
}

}  // namespace sdf::tools
