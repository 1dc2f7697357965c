// The decompression stream over real zlib data, with each engine of the build: rewinding and
// skipping, the refused operations, damaged and hostile input, and the progress event.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "streams/zlib_stream.h"
#include "tests/support/stream_bytes.h"

namespace sdf {

// Stands in sdf, outside the unnamed namespace, because googletest finds a printer by
// argument-dependent lookup, which does not follow into an unnamed namespace. Failure messages
// then show the engine's name.
void PrintTo(const TInflaterEngine& engine, std::ostream* out) { *out << engine.Name; }

namespace {

using test::LoadStream;
using test::RandomBytes;
using test::StreamBytes;
using test::TextBytes;

// Compresses everything in one call. A non-empty dictionary has to be set before the first deflate
// call; the header then demands that same dictionary from whoever inflates the result.
std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION,
                    const std::string& dictionary = "") {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, level), Z_OK);
  if (!dictionary.empty()) {
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  // deflateBound gives an upper limit for the whole output, so a single Z_FINISH call must reach
  // Z_STREAM_END. The string is cut to the bytes really written afterwards.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The message of the EDecompressionError that f raises, or a note that none came.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDecompressionError& error) {
    return error.what();
  }
  return "(nothing raised)";
}

// Makes one ReadData call and trims the buffer to what it returned, so a short result shows that
// the stream gave less and an empty one that it had nothing left. Exceptions pass through to the
// caller.
std::string Read(TStream& stream, std::int32_t count) {
  std::string out(static_cast<std::size_t>(count), '\0');
  out.resize(static_cast<std::size_t>(stream.ReadData(&out[0], count)));
  return out;
}

// Counts progress events and notes where the source stood and how much was inflated.
struct ProgressLog {
  // Static, with the log passed as context, because the event is a function and a pointer. The
  // downcast to TDecompressionStream holds since Attach accepts no other kind of stream.
  static void Record(void* context, TStream& sender) {
    auto* log = static_cast<ProgressLog*>(context);
    log->senders.push_back(&sender);
    log->sourcePositions.push_back(log->source->Position());
    log->inflated.push_back(static_cast<TDecompressionStream&>(sender).TotalOut());
  }
  // The stream keeps the address of this log, so the log must stay in place while events can fire.
  // Set source before the first read, as Record dereferences it.
  void Attach(TDecompressionStream& stream) { stream.ProgressEvent = {&Record, this}; }

  TStream* source = nullptr;
  std::vector<TStream*> senders;
  std::vector<std::int32_t> sourcePositions;
  std::vector<std::int64_t> inflated;
};

// Every engine of the build (inflater.h) behind the same stream.
class ZlibStreamTest : public testing::TestWithParam<TInflaterEngine> {
 protected:
  // Replaces the contents of the shared source. Most tests construct the inflater straight
  // afterwards and count on the source standing at its start.
  void Load(const std::string& compressed) { LoadStream(source_, compressed); }
  TMemoryStream source_;
};

TEST_P(ZlibStreamTest, InflatesWholeDataThroughTheBlockCopy) {
  const std::string data = TextBytes(500000);
  Load(Deflate(data));
  TDecompressionStream inflater(source_, GetParam());
  // Position 0 is accepted even with nothing read yet: it means a restart, unlike other targets at
  // or behind the current position, which are refused.
  inflater.SetPosition(0);
  TMemoryStream target;
  EXPECT_EQ(target.CopyBytesFrom(inflater, static_cast<std::int32_t>(data.size())),
            static_cast<std::int32_t>(data.size()));
  EXPECT_EQ(StreamBytes(target), data);
  EXPECT_EQ(inflater.Position(), static_cast<std::int32_t>(data.size()));
}

// Engines take input ahead of their output; reads of any size, down to single bytes once the
// source is used up, still give every byte.
TEST_P(ZlibStreamTest, ReadsOfEverySizeGiveTheSameBytes) {
  // Text, then random bytes, then text again, 600000 bytes in all, so that stretches that compress
  // well and badly meet within one stream.
  const std::string data = TextBytes(300000) + RandomBytes(200000, 3) + TextBytes(100000);
  for (const int level : {1, 9}) {
    Load(Deflate(data, level));
    TDecompressionStream inflater(source_, GetParam());
    std::string out;
    static const std::int32_t kSizes[] = {1, 13, 4096, 61440, 7, 65536 + 5};
    // The limit is one byte more than the data, so after all 600000 bytes another read must
    // follow. An empty piece then ends the loop, while surplus bytes would show in the size check.
    for (std::size_t i = 0; out.size() < data.size() + 1; ++i) {
      const std::string piece = Read(inflater, kSizes[i % 6]);
      if (piece.empty()) break;
      out += piece;
    }
    EXPECT_EQ(out.size(), data.size()) << level;
    // Compared as a bool, so that a mismatch does not print both long strings.
    EXPECT_TRUE(out == data) << level;
  }
}

TEST_P(ZlibStreamTest, PositionZeroRewindsTheSourceAndRestarts) {
  const std::string data = TextBytes(20000);
  const std::string compressed = Deflate(data);
  Load("junk" + compressed);
  // Steps over the four bytes of "junk", so the zlib header is the first thing the inflater meets.
  source_.SetPosition(4);
  TDecompressionStream inflater(source_, GetParam());
  // Reading from where the source stood at construction works...
  EXPECT_EQ(Read(inflater, 100), data.substr(0, 100));
  // ...but Position = 0 starts over at position 0 of the source, whatever it was.
  Load(compressed);
  // An arbitrary place inside the data. Inflating from here would fail, so the read after the seek
  // proves that the source itself was rewound.
  source_.SetPosition(17);
  EXPECT_EQ(inflater.SeekTo(0, os::SeekBegin), 0);
  EXPECT_EQ(source_.Position(), 0);
  EXPECT_EQ(Read(inflater, 100), data.substr(0, 100));
  EXPECT_EQ(inflater.Position(), 100);
}

TEST_P(ZlibStreamTest, ForwardSeeksSkipAndBackwardSeeksAreRefused) {
  const std::string data = TextBytes(50000);
  Load(Deflate(data));
  TDecompressionStream inflater(source_, GetParam());
  inflater.SetPosition(0);
  // A forward seek has to inflate and drop the bytes between, here 10, since compressed data
  // cannot be entered in the middle.
  inflater.SetPosition(10);
  EXPECT_EQ(inflater.Position(), 10);
  EXPECT_EQ(Read(inflater, 5), data.substr(10, 5));
  // 2 * 4096 + 7 is 8199, and 10 skipped plus 5 read make 15, so the seek ends at 8214. The three
  // bytes read next bring the position to 8217.
  EXPECT_EQ(inflater.SeekTo(2 * 4096 + 7, os::SeekCurrent), 15 + 2 * 4096 + 7);
  EXPECT_EQ(Read(inflater, 3), data.substr(15 + 2 * 4096 + 7, 3));
  const std::int32_t here = inflater.Position();
  EXPECT_EQ(ErrorOf([&] { inflater.SetPosition(5); }), "Invalid stream operation");
  // Even the current position is refused when given as an absolute target; a refused seek must
  // leave the stream where it was, which the last read checks.
  EXPECT_EQ(ErrorOf([&] { inflater.SetPosition(here); }), "Invalid stream operation");
  EXPECT_EQ(ErrorOf([&] { inflater.SeekTo(-1, os::SeekCurrent); }), "Invalid stream operation");
  EXPECT_EQ(Read(inflater, 4), data.substr(static_cast<std::size_t>(here), 4));  // still usable
}

TEST_P(ZlibStreamTest, SizeSeekFromTheEndAndWritingAreRefused) {
  Load(Deflate("some data"));
  TDecompressionStream inflater(source_, GetParam());
  // Each operation is wrapped on its own so that one refusal does not hide the next. The last is a
  // copy with a count of 0, which raises although copies with a positive count work.
  const std::vector<std::function<void()>> refused = {
      [&] { inflater.Size(); },
      [&] { inflater.SeekTo(0, os::SeekEnd); },
      [&] { inflater.WriteData("x", 1); },
      [&] { TMemoryStream target; target.CopyBytesFrom(inflater, 0); },
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(ErrorOf(refused[i]), "Invalid stream operation") << i;
  }
}

TEST_P(ZlibStreamTest, DamagedDataRaisesOnEveryReadUntilRewound) {
  const std::string data = TextBytes(30000);
  std::string badCheck = Deflate(data);
  // Flips the lowest bit of the last Adler-32 byte. The compressed blocks stay intact, so only the
  // check at the end of the stream can fail.
  badCheck.back() = static_cast<char>(badCheck.back() ^ 1);
  // The header of this stream asks for a preset dictionary, which the inflater is never given.
  const std::string presetDictionary = Deflate(data, Z_DEFAULT_COMPRESSION, "line of text");
  for (const std::string& damaged : {std::string("this is no zlib data at all"), badCheck,
                                     presetDictionary}) {
    Load(damaged);
    TDecompressionStream inflater(source_, GetParam());
    // Larger than the 30000 bytes of data, so the block read has to run on to the end of the
    // stream, where the wrong checksum shows.
    std::string buffer(40000, '\0');
    EXPECT_EQ(ErrorOf([&] { inflater.ReadBlock(&buffer[0], 40000); }), "error");
    // Errors stick, whatever the source holds now.
    Load(Deflate(data));
    EXPECT_EQ(ErrorOf([&] { inflater.ReadBlock(&buffer[0], 1); }), "error");
    // A step forward is normally allowed, so the message here must be the remembered "error" and
    // not the one for a refused operation.
    EXPECT_EQ(ErrorOf([&] { inflater.SetPosition(inflater.Position() + 1); }), "error");
    // Going to position 0 is what clears the remembered error; the source already holds sound data
    // by now.
    inflater.SetPosition(0);
    EXPECT_EQ(Read(inflater, 100), data.substr(0, 100));
  }
}

TEST_P(ZlibStreamTest, TruncatedDataEndsWithWhatItProduced) {
  // Random bytes hardly shrink, so half of the compressed form yields about half of the 300000
  // bytes. That is why the copied count is expected between 100000 and 200000.
  const std::string data = RandomBytes(300000, 8);
  const std::string compressed = Deflate(data);
  Load(compressed.substr(0, compressed.size() / 2));
  TDecompressionStream inflater(source_, GetParam());
  TMemoryStream target;
  const std::int32_t copied = target.CopyBytesFrom(inflater, 300000);
  EXPECT_GT(copied, 100000);
  EXPECT_LT(copied, 200000);
  EXPECT_EQ(StreamBytes(target), data.substr(0, static_cast<std::size_t>(copied)));
  // Once the input has run out, further reads return nothing and do not raise.
  EXPECT_EQ(Read(inflater, 10), "");
}

TEST_P(ZlibStreamTest, ReadsAfterTheEndGiveZeroAndLeaveTrailingBytes) {
  const std::string data = TextBytes(1000);
  const std::string compressed = Deflate(data);
  Load(compressed + RandomBytes(200000, 9));
  TDecompressionStream inflater(source_, GetParam());
  ProgressLog log;
  log.source = &source_;
  log.Attach(inflater);
  EXPECT_EQ(Read(inflater, 5000), data);
  EXPECT_EQ(Read(inflater, 5000), "");
  EXPECT_EQ(log.senders.size(), 1u);  // the bytes behind the end were never fetched
  // One fetch takes 65536 bytes, far more than the compressed 1000 bytes of text. What was fetched
  // beyond the stream's end is not handed back to the source.
  EXPECT_EQ(source_.Position(), 65536);
}

// After the expected bytes, EndsHere tells a stream that ends there, checksum good, from
// every other: more bytes to come, a stream cut short, a checksum that does not match.
TEST_P(ZlibStreamTest, EndsHereOnlyAtTheStreamsEndWithAGoodChecksum) {
  const std::string data = TextBytes(100000);
  const std::string compressed = Deflate(data);
  std::string badCheck = compressed;
  badCheck[badCheck.size() - 1] ^= 0x01;  // the Adler-32 value is the last 4 bytes
  // The read count decides the outcome as much as the source does: stopping at 99999 leaves one
  // byte to come, so a sound stream answers "no" there. A cut checksum is also "no", whereas a
  // wrong one raises.
  const struct {
    const char* what;
    std::string source;
    std::int32_t read;
    const char* ends;  // "yes", "no" or the message raised
  } cases[] = {
      {"whole stream", compressed, 100000, "yes"},
      {"whole stream with bytes behind it", compressed + "trailing", 100000, "yes"},
      {"fewer bytes read than it holds", compressed, 99999, "no"},
      {"the checksum cut off", compressed.substr(0, compressed.size() - 2), 100000, "no"},
      {"a wrong checksum", badCheck, 100000, "error"},
  };
  for (const auto& c : cases) {
    Load(c.source);
    TDecompressionStream inflater(source_, GetParam());
    // An engine may meet a wrong checksum while the expected bytes still come out, or only after.
    std::string ends;
    // Covers both the read and EndsHere, so the message ends up in the same variable whichever of
    // them raises.
    try {
      EXPECT_EQ(Read(inflater, c.read), data.substr(0, c.read)) << c.what;
      ends = inflater.EndsHere() ? "yes" : "no";
    } catch (const EDecompressionError& error) {
      ends = error.what();
    }
    EXPECT_EQ(ends, c.ends) << c.what;
  }
}

TEST_P(ZlibStreamTest, FetchesFromWhereItStoppedWhenOthersMovedTheSource) {
  const std::string data = RandomBytes(200000, 10);
  Load(Deflate(data));
  TDecompressionStream inflater(source_, GetParam());
  EXPECT_EQ(Read(inflater, 100), data.substr(0, 100));
  // Moves the shared source between two fetches. The first 100 bytes need only the first fetch,
  // while the next 150000 of random data need more, so the inflater must return to its own place
  // in the source.
  source_.SetPosition(3);
  EXPECT_EQ(Read(inflater, 150000), data.substr(100, 150000));
}

TEST_P(ZlibStreamTest, ProgressFiresOncePerFetchBeforeInflating) {
  // This is 229376 bytes. Level 0 stores without compressing, so the stream is slightly longer
  // than that and lies between three and four fetches of 65536, which the two assertions below
  // make sure of.
  const std::string data = RandomBytes(3 * 65536 + 32768, 11);
  const std::string compressed = Deflate(data, 0);
  ASSERT_GT(compressed.size(), 3u * 65536);
  ASSERT_LT(compressed.size(), 4u * 65536);
  Load(compressed);
  TDecompressionStream inflater(source_, GetParam());
  ProgressLog log;
  log.source = &source_;
  log.Attach(inflater);
  inflater.SetPosition(0);
  TMemoryStream target;
  EXPECT_EQ(target.CopyBytesFrom(inflater, static_cast<std::int32_t>(data.size())),
            static_cast<std::int32_t>(data.size()));
  const auto size = static_cast<std::int32_t>(compressed.size());
  // The source has already moved when the event fires: three full blocks end at 65536, 131072 and
  // 196608, and the fourth stops at the end of the data.
  EXPECT_EQ(log.sourcePositions, (std::vector<std::int32_t>{65536, 131072, 196608, size}));
  ASSERT_EQ(log.inflated.size(), 4u);
  // Nothing is inflated at the first event, because it comes after the fetch but before the engine
  // gets the bytes. For the same reason even the last event still counts less than the whole.
  EXPECT_EQ(log.inflated[0], 0);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_GT(log.inflated[i], log.inflated[i - 1]);
    EXPECT_LT(log.inflated[i], static_cast<std::int64_t>(data.size()));
  }
  for (TStream* sender : log.senders) EXPECT_EQ(sender, &inflater);
  EXPECT_EQ(StreamBytes(target), data);
}

TEST_P(ZlibStreamTest, NoHandlerIsFine) {
  // ProgressEvent is left unset, so the fetch has to get by without a handler to call.
  Load(Deflate("abc"));
  TDecompressionStream inflater(source_, GetParam());
  EXPECT_EQ(Read(inflater, 10), "abc");
}

// Runs each test once per engine in the build. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Engines, ZlibStreamTest, testing::ValuesIn(InflaterEngines()),
                         [](const testing::TestParamInfo<TInflaterEngine>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace sdf
