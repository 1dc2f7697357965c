// The two routines of the extraction run and the on-the-fly decryption stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/cbc_stream.h"
#include "crypto/decrypt.h"
#include "tests/support/crypto_streams.h"

namespace sdf {
namespace {

using namespace test;

// The password has 44 bytes, so its last 12 do not reach the key.
const AesKey256 kKey = MakeAesKey("$ecret with more than thirty-two bytes in it");

// A two-block name block whose second plain block is chosen: with CBC it is D(c1) xor c0, so
// picking c1 and then c0 = D(c1) xor wanted needs no encryption.
std::string NameBlockEndingIn(const std::string& wanted16) {
  AesDecryptionSchedule schedule;
  AesExpandDecryptionKey(kKey, schedule);
  // The fixed seed makes the block the same in each run.
  const std::string c1 = RandomBytes(16, 21);
  AesBlock in{}, decrypted{};
  std::copy(c1.begin(), c1.end(), in.begin());
  AesDecryptBlock(in, schedule, decrypted);
  std::string c0(16, '\0');
  // If D(c1) starts with 0x5A and 'n' (0x6E) is wanted, c0 starts with 0x34, and decryption gives
  // 0x5A ^ 0x34 = 0x6E again. wanted16 must hold at least 16 bytes.
  for (int i = 0; i < 16; ++i) c0[i] = static_cast<char>(decrypted[i] ^ wanted16[i]);
  // The first plain block, which comes from decrypting c0, is whatever results; callers can rely
  // only on the second one.
  return c0 + c1;
}

TEST(DecryptToString, KeepsEveryByteZerosIncluded) {
  // Exactly 16 bytes, with zeros in the middle and at the end, so a result cut at a zero or
  // trimmed would show.
  const std::string tail("name\0\0with\0zero\0", 16);
  const std::string cipher = NameBlockEndingIn(tail);
  TMemoryStream source;
  LoadStream(source, cipher);
  // Starts the source halfway; the total of 32 below shows that decryption still begins at byte 0.
  source.SetPosition(16);
  std::string out = "previous";
  std::int32_t total = -1;
  ProgressLog log;
  DecryptToString(source, kKey, out, total, log.Proc());
  EXPECT_EQ(total, 32);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out.substr(16), tail);
  EXPECT_EQ(out, DecryptAll(cipher, kKey));
  // Progress is told at the start, after each of the two blocks, and once more with the total at
  // the end.
  EXPECT_EQ(log.values, (std::vector<std::int32_t>{0, 16, 32, 32}));
}

TEST(DecryptToString, LetsErrorsPass) {
  TMemoryStream source;
  // 40 bytes are two blocks and 8 bytes over, which CBC cannot decrypt.
  LoadStream(source, RandomBytes(40, 22));
  std::string out = "previous";
  std::int32_t total = -1;
  EXPECT_THROW(DecryptToString(source, kKey, out, total, AesProgressProc{}), EAESError);
  // The total is set before the error leaves the routine, and the old text in out is gone by then,
  // so a caller that catches the error sees no stale name.
  EXPECT_EQ(total, 40);
  EXPECT_TRUE(out.empty());
}

TEST(DecryptFileStream, DecryptsTheWholeSourceAndRewindsTheDestination) {
  const std::string cipher = RandomBytes(70016, 23);
  TMemoryStream source, dest;
  LoadStream(source, cipher);
  // From position 100 only 69916 bytes would be left, not a whole number of blocks, so success
  // depends on the routine going back to the start.
  source.SetPosition(100);
  std::int32_t total = -1;
  ProgressLog log;
  EXPECT_TRUE(DecryptFileStream(source, dest, kKey, total, log.Proc()));
  EXPECT_EQ(total, static_cast<std::int32_t>(cipher.size()));
  // The destination is handed back at 0, ready to be read by the caller.
  EXPECT_EQ(dest.Position(), 0);
  EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey));
  EXPECT_EQ(log.values.front(), 0);
  EXPECT_EQ(log.values.back(), total);
}

// A reused temporary file holds an earlier, longer entry's bytes behind this one's.
TEST(DecryptFileStream, WithACountDecryptsOnlyThatManyBytesOfTheSource) {
  const std::string cipher = RandomBytes(4096, 24);
  TMemoryStream source, dest;
  // Both parts together are 10096 bytes, or 631 whole blocks. Ignoring the count would therefore
  // raise no error; it would show only in the total and in surplus output.
  LoadStream(source, cipher + RandomBytes(6000, 25));
  std::int32_t total = -1;
  EXPECT_TRUE(DecryptFileStream(source, dest, kKey, total, AesProgressProc{},
                                static_cast<std::int32_t>(cipher.size())));
  EXPECT_EQ(total, static_cast<std::int32_t>(cipher.size()));
  EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey));
}

TEST(DecryptFileStream, TurnsErrorsIntoFalseKeepingWhatWasWritten) {
  {
    TMemoryStream source, dest;
    LoadStream(source, RandomBytes(17, 24));
    std::int32_t total = -1;
    // Here the same kind of input that makes DecryptToString throw comes back as false.
    EXPECT_FALSE(DecryptFileStream(source, dest, kKey, total, AesProgressProc{}));
    EXPECT_EQ(total, 17);
    // Not even the one whole block in the 17 bytes is written.
    EXPECT_EQ(dest.Size(), 0);
  }
  {
    // A source whose file could not be opened tells -1 as its size.
    const auto missing = std::filesystem::temp_directory_path() / "sdf-no-such-folder-7f3a" / "x";
    TFileStream source(missing.string(), os::AccessRead | os::ShareDenyNone);
    TMemoryStream dest;
    // Starts at 0 so that the -1 expected below must have been stored by the call.
    std::int32_t total = 0;
    EXPECT_FALSE(DecryptFileStream(source, dest, kKey, total, AesProgressProc{}));
    EXPECT_EQ(total, -1);
  }
  {
    const std::string cipher = RandomBytes(4800, 25);
    TMemoryStream source;
    // 1000 is not a multiple of 16, so the sink stops in the middle of a block.
    ShortSink dest(1000);
    LoadStream(source, cipher);
    std::int32_t total = -1;
    EXPECT_FALSE(DecryptFileStream(source, dest, kKey, total, AesProgressProc{}));
    EXPECT_EQ(dest.Position(), 1000);  // left after the failure, not rewound
    EXPECT_EQ(StreamBytes(dest), DecryptAll(cipher, kKey).substr(0, 1000));
  }
}

TEST(CbcDecryptionStream, HandsOutWhatTheStreamLoopWrites) {
  const std::string cipher = RandomBytes(200000 + 48, 26);
  TMemoryStream reference, loopSource;
  LoadStream(loopSource, cipher);
  // The reference starts its chain from a zero block. The stream class below takes no starting
  // block, so equal output shows that it starts from the same one.
  AesDecryptStream(loopSource, 0, kKey, AesProgressProc{}, reference, AesBlock{});
  const std::string expected = StreamBytes(reference);

  // Reads of every shape: single bytes, odd sizes across the buffer, large direct reads.
  TMemoryStream source;
  LoadStream(source, "prefix!!" + cipher);
  // The cipher text begins at the source's current position, here behind the 8 prefix bytes.
  source.SetPosition(8);
  TCbcDecryptionStream stream(source, static_cast<std::int32_t>(cipher.size()), kKey);
  EXPECT_EQ(stream.Size(), static_cast<std::int32_t>(cipher.size()));
  std::string got;
  std::vector<char> buffer(150000);
  std::size_t turn = 0;
  // If each read is filled, the first six take 65680 bytes and the seventh asks for 150000 when
  // only 134368 are left, so it comes back short. The read of 65541 starts at byte 108, inside a
  // block.
  const std::int32_t sizes[] = {1, 7, 100, 65536 + 5, 15, 16, 150000};
  for (;;) {
    const std::int32_t n = stream.ReadData(buffer.data(), sizes[turn++ % 7]);
    // A read of 0 bytes is the end of the stream.
    if (n == 0) break;
    got.append(buffer.data(), static_cast<std::size_t>(n));
    EXPECT_EQ(stream.Position(), static_cast<std::int32_t>(got.size()));
  }
  EXPECT_EQ(got, expected);
  // The source ends up right behind the cipher text, so whatever follows it can be read next.
  EXPECT_EQ(source.Position(), static_cast<std::int32_t>(cipher.size()) + 8);

  TMemoryStream source2, copy;
  LoadStream(source2, cipher);
  TCbcDecryptionStream stream2(source2, static_cast<std::int32_t>(cipher.size()), kKey);
  // The same content again, this time pulled by another stream's copy routine instead of by direct
  // reads.
  EXPECT_EQ(copy.CopyBytesFrom(stream2, static_cast<std::int32_t>(cipher.size())),
            static_cast<std::int32_t>(cipher.size()));
  EXPECT_EQ(StreamBytes(copy), expected);
}

TEST(CbcDecryptionStream, SeeksOnlyInPlaceAndDoesNotWrite) {
  TMemoryStream source;
  LoadStream(source, RandomBytes(64, 27));
  TCbcDecryptionStream stream(source, 64, kKey);
  char byte = 0;
  ASSERT_EQ(stream.ReadData(&byte, 1), 1);
  // One byte has been read, so a seek to 1 from the start and a seek by 0 both name the present
  // position and succeed.
  EXPECT_EQ(stream.SeekTo(1, os::SeekBegin), 1);
  EXPECT_EQ(stream.SeekTo(0, os::SeekCurrent), 1);
  // Targets 0 and 6 would move the stream, so both are refused with -1, and the position checked
  // below is still 1.
  EXPECT_EQ(stream.SeekTo(0, os::SeekBegin), -1);
  EXPECT_EQ(stream.SeekTo(5, os::SeekCurrent), -1);
  EXPECT_EQ(stream.Size(), 64);
  EXPECT_EQ(stream.Position(), 1);
  EXPECT_EQ(stream.WriteData(&byte, 1), 0);
}

TEST(CbcDecryptionStream, RefusesPartialBlocksAndShortSources) {
  TMemoryStream source;
  LoadStream(source, RandomBytes(64, 28));
  try {
    // The length is checked in the constructor, before any read.
    TCbcDecryptionStream bad(source, 17, kKey);
    ADD_FAILURE() << "a length of 17 was accepted";
  } catch (const EAESError& e) {
    EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
  }

  // The failure sticks, even when the source would give more afterwards.
  ShortSource shortSource(100);
  LoadStream(shortSource, RandomBytes(1600, 29));
  TCbcDecryptionStream stream(shortSource, 1600, kKey);
  std::vector<char> buffer(1600);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      stream.ReadData(buffer.data(), 1600);
      ADD_FAILURE() << "a short source went unnoticed";
    } catch (const EAESError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
    // From here on the source could deliver everything, yet the second attempt must fail with the
    // same message: after a failed read the stream cannot be resumed.
    shortSource.SetReadable(1600);
  }
}

}  // namespace
}  // namespace sdf
