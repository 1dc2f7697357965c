// Inflation through TDecompressionStream and CopyBytesFrom against plain zlib inflate with the
// whole input and output in memory (zlib's fastest use), on the same mixed data.
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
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

}  // namespace

int RunInflate(std::size_t mib) {
  const std::vector<std::uint8_t> plain = MixedData(mib * kMiB);
  uLongf packedSize = compressBound(static_cast<uLong>(plain.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, plain.data(), static_cast<uLong>(plain.size()), 6) !=
      Z_OK)
    return 1;
  packed.resize(packedSize);
  std::fprintf(stderr, "mixed data: %zu MiB packed to %.1f%%\n", mib,
               100.0 * static_cast<double>(packedSize) / static_cast<double>(plain.size()));

  std::vector<std::uint8_t> out(plain.size());
  const auto total = static_cast<std::int32_t>(plain.size());
  sdf::TMemoryStream source;
  source.WriteBlock(packed.data(), static_cast<std::int32_t>(packed.size()));
  sdf::TMemoryStream dest;
  dest.Reserve(total);  // both sides write into memory that is already there

  bool ok = true;
  double ours = 0, zlib = 0;
  BestOfTurns(
      kRuns,
      [&] {
        source.SetPosition(0);
        dest.SetPosition(0);
        sdf::TDecompressionStream inflater(source);
        ok = ok && dest.CopyBytesFrom(inflater, total) == total;
      },
      [&] {
        z_stream z{};
        inflateInit(&z);
        z.next_in = packed.data();
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        ok = ok && inflate(&z, Z_NO_FLUSH) == Z_STREAM_END;
        inflateEnd(&z);
      },
      ours, zlib);
  ok = ok && std::memcmp(dest.Memory(), plain.data(), plain.size()) == 0;
  ok = ok && out == plain;

  // For reference: zlib fed and drained in the steps our streams use (InputChunk in,
  // CopyChunk out), straight into the destination. The gap between this and ours is our layer.
  std::fill(out.begin(), out.end(), 0);
  const double steps = BestOf(kRuns, [&] {
    z_stream z{};
    inflateInit(&z);
    z.next_out = out.data();
    std::size_t in = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      if (z.avail_in == 0) {
        const std::size_t n =
            std::min<std::size_t>(sdf::TCustomZlibStream::InputChunk, packed.size() - in);
        z.next_in = packed.data() + in;
        z.avail_in = static_cast<uInt>(n);
        in += n;
      }
      const auto done = static_cast<std::size_t>(z.next_out - out.data());
      z.avail_out =
          static_cast<uInt>(std::min<std::size_t>(sdf::TStream::CopyChunk, out.size() - done));
      result = inflate(&z, Z_NO_FLUSH);
    }
    ok = ok && result == Z_STREAM_END;
    inflateEnd(&z);
  });
  ok = ok && out == plain;
  if (!ok) {
    std::fprintf(stderr, "inflation gave wrong bytes\n");
    return 1;
  }
  Report("inflate-ours", ours);
  Report("inflate-zlib", zlib);
  Report("inflate-zlib-steps", steps);
  return 0;
}

}  // namespace bench
