// sdfpack's deflating in chunks on worker threads: the joined chunks are one zlib stream that
// zlib and every inflater of the build read back, the package does not depend on the number of
// threads, and the level options reach the stream.
#include <zlib.h>

#include "streams/inflater.h"
#include "tests/native/tool_fixture.h"
#include "tests/support/crypto_streams.h"
#include "packing/chunk_deflate.h"
#include "packing/writer.h"

namespace sdf {
namespace {

using namespace sdf::test;
using SdfpackChunks = ToolTest;

constexpr std::size_t kChunk = tools::kDeflateChunk;

// Text that deflates about as prose does, different for every seed.
std::string Text(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"chunk", "window", "stream", "of",    "the", "folder",
                                       "entry", "bytes",  "and",    "deflate", "a", "sum"};
  std::string text;
  std::uint32_t x = seed * 2654435761u + 1;
  while (text.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    text += kWords[x % 12];
    text += x % 7 == 0 ? "\n" : " ";
  }
  text.resize(size);
  return text;
}

struct Sized {
  const char* Name;
  std::string Contents;
  bool Packed;
};

// Sizes around the chunk boundary, and data that does not shrink, alone or beside text.
std::vector<Sized> BoundaryFiles() {
  return {
      {"empty.txt", "", false},
      {"one.txt", "x", false},
      {"chunk-1.txt", Text(kChunk - 1, 1), true},
      {"chunk.txt", Text(kChunk, 2), true},
      {"chunk+1.txt", Text(kChunk + 1, 3), true},
      {"many.txt", Text(3 * kChunk + kChunk / 2, 4), true},
      // Random bytes: stored, one chunk before any deflating, two chunks and a byte once the
      // output has passed the input's size.
      {"random-small.bin", RandomBytes(5000, 5), false},
      {"random-chunks.bin", RandomBytes(2 * kChunk + 1, 6), false},
      // A random chunk goes into stored blocks while the text after it still shrinks.
      {"random-then-text.bin", RandomBytes(kChunk, 7) + Text(2 * kChunk, 8), true},
  };
}

// The zlib streams of a package's entries, as they lie in the body once decrypted.
std::vector<std::pair<Entry, std::string>> RawEntries(const fs::path& file,
                                                      const std::string& password) {
  auto stream = MemoryStreamOf(ReadContents(file));
  TTrailerReader t(*stream);
  t.CheckMagic();
  SdfDesign design;
  t.ReadDesign(design);
  t.ReadPicture();
  t.ReadRichText();
  std::string ignored;
  t.ReadLinkUrl(ignored);
  t.ReadLinkCaption(ignored);
  t.ReadNotice();
  TBodyReader body(*stream, t.BodySizePosition());
  const AesKey256 key = MakeAesKey(password);
  std::vector<std::pair<Entry, std::string>> out;
  TBodyEntry be;
  while (body.NextEntry(be)) {
    std::string stored(static_cast<std::size_t>(be.Header.StoredSize), '\0');
    if (!stored.empty()) stream->ReadData(&stored[0], be.Header.StoredSize);
    std::string plain = DecryptAll(stored, key);
    plain.resize(static_cast<std::size_t>(be.Header.PackedSize));
    out.push_back({Entry{DecodeEntryName(be.NameBlock, key), be.Header, {}, 0}, plain});
  }
  return out;
}

std::string InflateWith(const TInflaterEngine& engine, const std::string& zlib,
                        std::size_t expected) {
  std::unique_ptr<TInflater> inflater = engine.Make();
  std::string out(expected + 64, '\0');
  const auto* in = reinterpret_cast<const std::uint8_t*>(zlib.data());
  auto* to = reinterpret_cast<std::uint8_t*>(&out[0]);
  // Small pieces of input, so that a stream is also read across its chunks' joins.
  std::uint32_t outLeft = static_cast<std::uint32_t>(out.size());
  std::size_t given = 0;
  TInflater::Step step = TInflater::Step::Moved;
  while (step != TInflater::Step::Ended && step != TInflater::Step::Damaged) {
    const std::size_t piece = std::min<std::size_t>(zlib.size() - given, 7000);
    std::uint32_t inLeft = static_cast<std::uint32_t>(piece);
    const std::uint8_t* before = in;
    step = inflater->Inflate(in, inLeft, to, outLeft);
    given += static_cast<std::size_t>(in - before);
    if (step == TInflater::Step::Stalled && piece == 0) break;
  }
  EXPECT_EQ(step, TInflater::Step::Ended) << engine.Name;
  out.resize(out.size() - outLeft);
  return out;
}

TEST_F(SdfpackChunks, BoundarySizesInflateThroughZlibAndEveryEngine) {
  const std::vector<Sized> files = BoundaryFiles();
  std::string names;
  for (const Sized& f : files) {
    Spill(Dir() / f.Name, f.Contents);
    names += std::string(" ") + f.Name;
  }
  ASSERT_EQ(Pack(kPassword, "--threads 4" + names).Code, 0);
  const auto entries = RawEntries(Dir() / "out.sdf", kPassword);
  ASSERT_EQ(entries.size(), files.size());
  for (const auto& [entry, raw] : entries) {
    const auto it = std::find_if(files.begin(), files.end(), [&](const Sized& f) {
      return entry.Name == std::string("C:\\") + f.Name;
    });
    ASSERT_NE(it, files.end()) << entry.Name;
    SCOPED_TRACE(it->Name);
    EXPECT_EQ(IsPacked(entry.Header), it->Packed);
    if (!it->Packed) {
      EXPECT_EQ(raw, it->Contents);
      continue;
    }
    uLongf length = static_cast<uLongf>(it->Contents.size());
    std::string out(length, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&out[0]), &length,
                         reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size())),
              Z_OK);
    EXPECT_TRUE(out == it->Contents);
    for (const TInflaterEngine& engine : InflaterEngines()) {
      EXPECT_TRUE(InflateWith(engine, raw, it->Contents.size()) == it->Contents) << engine.Name;
    }
  }
  // The package's own reader, through the decompression stream, agrees.
  EXPECT_EQ(Sdfx("test", kPassword).Code, 0);
}

TEST_F(SdfpackChunks, OneThreadTwoAndEightMakeTheSameBytes) {
  for (const Sized& f : BoundaryFiles()) Spill(Dir() / "in" / f.Name, f.Contents);
  // Enough small files of both kinds that workers finish out of order.
  for (int i = 0; i < 300; ++i) {
    Spill(Dir() / "in" / "small" / (std::to_string(i) + ".dat"),
          i % 2 ? RandomBytes(100 + i * 37, i) : Text(100 + i * 53, i));
  }
  std::string first;
  for (const char* threads : {"1", "2", "8"}) {
    SCOPED_TRACE(threads);
    ASSERT_EQ(Pack(kPassword, std::string("--threads ") + threads + " in").Code, 0);
    const std::string made = ReadContents(Dir() / "out.sdf");
    if (first.empty()) {
      first = made;
    } else {
      EXPECT_TRUE(made == first);
    }
  }
  EXPECT_EQ(Sdfx("test", kPassword).Code, 0);
}

TEST_F(SdfpackChunks, TheLevelOptionsReachTheStream) {
  const std::string text = Text(200000, 9);
  Spill(Dir() / "t.txt", text);
  struct Case {
    const char* Option;
    int Level;
    bool Packed;
  };
  const Case cases[] = {{"-0", 0, false}, {"-1", 1, true}, {"", tools::kDefaultLevel, true},
                        {"-9", 9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Option);
    ASSERT_EQ(Pack(kPassword, std::string(c.Option) + " t.txt").Code, 0);
    const auto entries = RawEntries(Dir() / "out.sdf", kPassword);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(IsPacked(entries[0].first.Header), c.Packed);
    // One chunk is what zlib itself makes of the whole file at that level, header included.
    if (c.Packed) {
      EXPECT_TRUE(entries[0].second == ZlibCompress(text, c.Level));
    }
  }
  EXPECT_NE(Pack(kPassword, "--threads 0 t.txt").Code, 0);
}

}  // namespace
}  // namespace sdf
