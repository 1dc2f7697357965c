// The stream loop: sizes, counts, progress values and the three errors, including what the
// destination holds after a failure. Sizes above 64 KiB cross the loop's chunk boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/aes.h"
#include "tests/support/crypto_streams.h"

namespace sdf {
namespace {

using namespace test;

const AesKey256 kKey = MakeAesKey("stream loop key");

// 0 first; then a report each time whole blocks add up to at least size/100 (at least 1),
// up to doneUpTo; then size once more if the loop got to its end.
std::vector<std::int32_t> ExpectedProgress(std::int32_t size, std::int32_t doneUpTo,
                                           bool finished) {
  std::vector<std::int32_t> values{0};
  if (size == 0) return values;
  const std::int32_t step = std::max(size / 100, 1);
  // Reports come only at block ends, so the step is rounded up to a multiple of 16: size 160112
  // has step 1601 and stride 1616, whose last multiple is 159984, before the closing 160112.
  const std::int32_t stride = (step + 15) / 16 * 16;
  for (std::int32_t v = stride; v <= doneUpTo; v += stride) values.push_back(v);
  // The closing report is not merged with an equal one before it: size 1600 ends with 1600 twice.
  if (finished) values.push_back(size);
  return values;
}

std::string ErrorOf(TStream& source, std::int32_t count, TStream& dest, ProgressLog& log) {
  try {
    // Only EAESError is caught, so an exception of another type fails the test instead of passing
    // for an expected message.
    AesDecryptStream(source, count, kKey, log.Proc(), dest, AesBlock{});
  } catch (const EAESError& e) {
    return e.what();
  }
  return "";
}

TEST(AesStream, WritesEveryBlockAndReportsProgress) {
  for (std::int32_t size : {0, 16, 1600, 3200, 16 * 10007, 200000}) {
    SCOPED_TRACE(size);
    const std::string cipher = RandomBytes(static_cast<std::size_t>(size), 11);
    TMemoryStream source, dest;
    LoadStream(source, cipher);
    ProgressLog log;
    AesDecryptStream(source, size, kKey, log.Proc(), dest, AesBlock{});
    EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey));
    EXPECT_EQ(log.values, ExpectedProgress(size, size, true));
    EXPECT_EQ(source.Position(), size);
  }
}

TEST(AesStream, ProgressSequencesOfTheSmallSizes) {
  ProgressLog log;
  TMemoryStream source, dest;
  LoadStream(source, RandomBytes(16, 1));
  AesDecryptStream(source, 0, kKey, log.Proc(), dest, AesBlock{});
  // The opening 0, the report after the single block, and the closing one.
  EXPECT_EQ(log.values, (std::vector<std::int32_t>{0, 16, 16}));

  // Checks the helper against figures worked out by hand, since other tests lean on it: 1600 gives
  // the opening 0, 100 strides of 16 and the closing report, 102 in all.
  const std::vector<std::int32_t> of1600 = ExpectedProgress(1600, 1600, true);
  ASSERT_EQ(of1600.size(), 102u);
  EXPECT_EQ(of1600[1], 16);
  EXPECT_EQ(of1600[100], 1600);
  EXPECT_EQ(ExpectedProgress(3200, 3200, true)[1], 32);
}

// 4800 bytes have a stride of 48, so the loop passes 100 points where a report would be due.
TEST(AesStream, NoProgressProcedureIsFine) {
  const std::string cipher = RandomBytes(4800, 2);
  TMemoryStream source, dest;
  LoadStream(source, cipher);
  AesDecryptStream(source, 0, kKey, AesProgressProc{}, dest, AesBlock{});
  EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey));
}

TEST(AesStream, InitialisationVectorChainsTheFirstBlock) {
  const std::string cipher = RandomBytes(64, 4);
  AesBlock iv{};
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<std::uint8_t>(i * 17);
  TMemoryStream source, dest;
  LoadStream(source, cipher);
  AesDecryptStream(source, 0, kKey, AesProgressProc{}, dest, iv);
  EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey, iv));
  // In CBC the vector alters only the first decrypted block; without this check, a vector ignored
  // on both sides would go unnoticed.
  EXPECT_NE(StreamBytes(dest), DecryptAll(cipher, kKey));
}

TEST(AesStream, SizeNotAWholeNumberOfBlocksReadsAndWritesNothing) {
  TMemoryStream source, dest;
  LoadStream(source, RandomBytes(17, 5));
  ProgressLog log;
  EXPECT_EQ(ErrorOf(source, 17, dest, log), "Invalid buffer size for decryption");
  // The opening 0 is reported before the size is refused.
  EXPECT_EQ(log.values, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(dest.Size(), 0);
}

TEST(AesStream, ShortSourceKeepsTheWholeBlocksBeforeIt) {
  struct Case {
    std::int32_t size, readable;
  };
  // 1000 readable bytes hold 62 whole blocks, so 992 are decrypted; 65544 stops halfway through a
  // block, while 131072 ends exactly on one.
  for (const Case& c :
       {Case{1600, 1000}, Case{1600, 0}, Case{200000, 65536 + 8}, Case{200000, 131072}}) {
    SCOPED_TRACE(c.readable);
    const std::string cipher = RandomBytes(static_cast<std::size_t>(c.size), 6);
    ShortSource source(c.readable);
    TMemoryStream dest;
    LoadStream(source, cipher);
    ProgressLog log;
    EXPECT_EQ(ErrorOf(source, 0, dest, log), "Stream read error");
    const std::int32_t whole = c.readable / 16 * 16;
    EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey).substr(0, static_cast<std::size_t>(whole)));
    EXPECT_EQ(log.values, ExpectedProgress(c.size, whole, false));
  }
}

TEST(AesStream, FullDestinationRaisesWriteError) {
  struct Case {
    std::int32_t size, limit;
  };
  for (const Case& c : {Case{1600, 1000}, Case{1600, 0}, Case{200000, 70000}}) {
    SCOPED_TRACE(c.limit);
    const std::string cipher = RandomBytes(static_cast<std::size_t>(c.size), 9);
    TMemoryStream source;
    ShortSink dest(c.limit);
    LoadStream(source, cipher);
    ProgressLog log;
    EXPECT_EQ(ErrorOf(source, 0, dest, log), "Stream write error");
    // Unlike a short read, a full destination can keep part of a block: with a limit of 1000 it
    // holds 1000 bytes, while progress counts only the 62 whole blocks, 992 bytes.
    EXPECT_EQ(StreamBytes(dest),
              DecryptAll(cipher, kKey).substr(0, static_cast<std::size_t>(c.limit)));
    EXPECT_EQ(log.values, ExpectedProgress(c.size, c.limit / 16 * 16, false));
  }
}

// A count is cut to what remains after the position; a count of 0 means the whole source
// from position 0, wherever the source stood.
TEST(AesStream, CountAndPositionChooseTheBytes) {
  struct Case {
    std::int32_t size, position, count, from, length;
  };
  // In the first case 4800 is cut to the 1600 bytes left; in the last, the loop goes back from 800
  // to 0 and takes all 3200.
  for (const Case& c : {Case{3200, 1600, 4800, 1600, 1600}, Case{1600, 0, 32, 0, 32},
                        Case{1600, 160, 32, 160, 32}, Case{3200, 800, 0, 0, 3200}}) {
    SCOPED_TRACE(c.count);
    const std::string cipher = RandomBytes(static_cast<std::size_t>(c.size), 10);
    TMemoryStream source, dest;
    LoadStream(source, cipher);
    source.SetPosition(c.position);
    ProgressLog log;
    AesDecryptStream(source, c.count, kKey, log.Proc(), dest, AesBlock{});
    const auto from = static_cast<std::size_t>(c.from), length = static_cast<std::size_t>(c.length);
    // The zero vector is used in place of the ciphertext block before the position, so the chosen
    // bytes decrypt as a message of their own.
    EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher.substr(from, length), kKey));
    // Progress is scaled by the bytes chosen, not by the source's size: 32 bytes out of 1600
    // report 0, 16, 32 and 32.
    EXPECT_EQ(log.values, ExpectedProgress(c.length, c.length, true));
    EXPECT_EQ(source.Position(), c.from + c.length);
  }
}

// The opening 0 comes from AesDecryptStream, which takes the key; a caller of the expanded form
// that wants it has to report it itself.
TEST(AesStream, ExpandedLoopMakesNoInitialReport) {
  TMemoryStream source, dest;
  LoadStream(source, RandomBytes(16, 14));
  AesDecryptionSchedule schedule;
  AesExpandDecryptionKey(kKey, schedule);
  ProgressLog log;
  AesDecryptStreamExpanded(source, 0, schedule, log.Proc(), dest, AesBlock{});
  EXPECT_EQ(log.values, (std::vector<std::int32_t>{16, 16}));
}

}  // namespace
}  // namespace sdf
