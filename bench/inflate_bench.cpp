// Inflation through TDecompressionStream and CopyBytesFrom against zlib's and libdeflate's
// inflation with the whole input and output in memory (their fastest use), on the same data
// compressed as sdfpack compresses it.
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "package/writer.h"
#include "packing/writer.h"
#include "streams/stream.h"
#include "streams/zlib_stream.h"

namespace bench {
namespace {

// 64 KiB pieces of text, cipher-like noise, zero runs and counter tables, in random order:
// roughly what a package of documents, images and programs holds.
std::vector<std::uint8_t> MixedData(std::size_t size) {
  static const char* const kWords[] = {"the ", "package ",  "folder ", "Datei ",
                                       "and ", "password ", "\r\n",    "Entschl\xFCsselung ",
                                       "of ",  "42 "};
  std::vector<std::uint8_t> data(size);
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  auto next = [&x] {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x * 0x2545F4914F6CDD1DULL;
  };
  constexpr std::size_t kPiece = 64 * 1024;
  for (std::size_t at = 0; at < size; at += kPiece) {
    std::uint8_t* p = data.data() + at;
    const std::size_t n = std::min(kPiece, size - at);
    switch (next() % 5) {
      case 0:
      case 1:
        for (std::size_t i = 0; i < n;) {
          const char* word = kWords[next() % 10];
          for (; *word && i < n; ++word) p[i++] = static_cast<std::uint8_t>(*word);
        }
        break;
      case 2:
        FillRandom(p, n, next());
        break;
      case 3:
        std::memset(p, 0, n);
        break;
      default:
        for (std::size_t i = 0; i < n; ++i)
          p[i] = static_cast<std::uint8_t>((i / 4 * 3 + at) >> (8 * (i % 4)));
    }
  }
  return data;
}

// zlib with InputChunk bytes in and CopyChunk bytes out per call, straight into out.
bool InflateInSteps(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& out) {
  z_stream z{};
  inflateInit(&z);
  z.next_out = out.data();
  std::size_t in = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (z.avail_in == 0) {
      const std::size_t n =
          std::min<std::size_t>(sdf::TCustomZlibStream::InputChunk, packed.size() - in);
      z.next_in = const_cast<Bytef*>(packed.data() + in);
      z.avail_in = static_cast<uInt>(n);
      in += n;
    }
    const auto done = static_cast<std::size_t>(z.next_out - out.data());
    z.avail_out =
        static_cast<uInt>(std::min<std::size_t>(sdf::TStream::CopyChunk, out.size() - done));
    result = inflate(&z, Z_NO_FLUSH);
  }
  inflateEnd(&z);
  return result == Z_STREAM_END && z.total_out == out.size();
}

}  // namespace

int RunInflate(std::size_t mib) {
  const std::vector<std::uint8_t> plain = MixedData(mib * kMiB);
  // Compressed at sdfpack's default level, as one whole stream.
  const std::string packedText = sdf::ZlibCompress(
      std::string(reinterpret_cast<const char*>(plain.data()), plain.size()),
      sdf::tools::kDefaultLevel);
  const std::vector<std::uint8_t> packed(packedText.begin(), packedText.end());
  std::fprintf(stderr, "mixed data: %zu MiB packed to %.1f%%\n", mib,
               100.0 * static_cast<double>(packed.size()) / static_cast<double>(plain.size()));

  const auto total = static_cast<std::int32_t>(plain.size());
  sdf::TMemoryStream source;
  source.WriteBlock(packed.data(), static_cast<std::int32_t>(packed.size()));
  sdf::TMemoryStream dest;
  dest.Reserve(total);  // every side writes into memory that is already there
  std::vector<std::uint8_t> zlibOut(plain.size()), deflateOut(plain.size()),
      stepsOut(plain.size());
  const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
      decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);

  bool ok = decompressor != nullptr;
  const auto seconds = Turns(
      Rounds(),
      {[&] {
         source.SetPosition(0);
         dest.SetPosition(0);
         sdf::TDecompressionStream inflater(source);
         ok = ok && dest.CopyBytesFrom(inflater, total) == total;
       },
       [&] {
         z_stream z{};
         inflateInit(&z);
         z.next_in = const_cast<Bytef*>(packed.data());
         z.avail_in = static_cast<uInt>(packed.size());
         z.next_out = zlibOut.data();
         z.avail_out = static_cast<uInt>(zlibOut.size());
         ok = ok && inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == plain.size();
         inflateEnd(&z);
       },
       [&] {
         std::size_t produced = 0;
         ok = ok &&
              libdeflate_zlib_decompress(decompressor.get(), packed.data(), packed.size(),
                                         deflateOut.data(), deflateOut.size(),
                                         &produced) == LIBDEFLATE_SUCCESS &&
              produced == plain.size();
       },
       // For reference: zlib fed and drained in the steps our streams use (InputChunk in,
       // CopyChunk out). The gap between this and ours is our layer.
       [&] { ok = ok && InflateInSteps(packed, stepsOut); }});
  ok = ok && std::memcmp(dest.Memory(), plain.data(), plain.size()) == 0;
  ok = ok && zlibOut == plain && deflateOut == plain && stepsOut == plain;
  if (!ok) {
    std::fprintf(stderr, "inflation gave wrong bytes\n");
    return 1;
  }
  Report("inflate-ours", seconds[0]);
  Report("inflate-zlib", seconds[1]);
  Report("inflate-libdeflate", seconds[2]);
  Report("inflate-zlib-steps", seconds[3]);
  return 0;
}

}  // namespace bench
