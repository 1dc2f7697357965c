// The read-ahead stream gives what its source gives, at every position, and spares the source
// the small steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "streams/read_ahead_stream.h"
#include "tests/support/stream_bytes.h"

namespace sdf {
namespace {

// A memory stream that counts the calls that reach it.
class TCountingStream : public TMemoryStream {
 public:
  std::int32_t ReadData(void* buffer, std::int32_t count) override {
    ++reads;
    return TMemoryStream::ReadData(buffer, count);
  }
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override {
    ++seeks;
    return TMemoryStream::SeekTo(offset, origin);
  }
  int reads = 0;
  int seeks = 0;
};

std::string Read(TStream& stream, std::int32_t count) {
  std::string out(static_cast<std::size_t>(count), '\0');
  out.resize(static_cast<std::size_t>(stream.ReadData(&out[0], count)));
  return out;
}

TEST(ReadAheadStreamTest, GivesWhatTheSourceGivesWhereverItIsRead) {
  const std::string bytes = test::RandomBytes(100000, 1);
  TMemoryStream direct;
  test::LoadStream(direct, bytes);
  TMemoryStream source;
  test::LoadStream(source, bytes);
  TReadAheadStream ahead(source, 4096);
  std::mt19937 random(2);
  for (int step = 0; step < 2000; ++step) {
    const auto origin = static_cast<std::uint16_t>(random() % 3);
    const auto offset = static_cast<std::int32_t>(random() % 120000) - (origin == 0 ? 0 : 60000);
    const std::int32_t base = origin == 0 ? 0 : origin == 1 ? direct.Position() : 100000;
    if (base + offset < 0) {  // refused, as a file refuses it, and nothing moves
      const std::int32_t before = ahead.Position();
      EXPECT_EQ(ahead.SeekTo(offset, origin), -1) << step;
      EXPECT_EQ(ahead.Position(), before) << step;
      continue;
    }
    ASSERT_EQ(ahead.SeekTo(offset, origin), direct.SeekTo(offset, origin)) << step;
    const auto count = static_cast<std::int32_t>(random() % (step % 7 == 0 ? 12000 : 40));
    ASSERT_EQ(Read(ahead, count), Read(direct, count)) << step;
    ASSERT_EQ(ahead.Position(), direct.Position()) << step;
  }
}

TEST(ReadAheadStreamTest, SmallStepsReachTheSourceOncePerBlock) {
  TCountingStream source;
  test::LoadStream(source, test::RandomBytes(64 * 1024, 3));
  source.seeks = 0;
  TReadAheadStream ahead(source, 16 * 1024);
  std::string all;
  for (std::int32_t at = 0; at < 64 * 1024; at += 44) {
    ahead.SetPosition(at);  // a walk seeks to each record before reading it
    all += Read(ahead, 44);
  }
  EXPECT_LE(source.reads, 5);  // four blocks and the end
  EXPECT_LE(source.seeks, 1);  // the construction's Position
  EXPECT_EQ(all, test::StreamBytes(source));
}

}  // namespace
}  // namespace sdf
