// The stream family: memory streams, the block copy, and file streams on a real folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "streams/stream.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace sdf {
namespace {

using test::LoadStream;
using test::RandomBytes;
using test::StreamBytes;
using test::TempFolder;

// A memory stream that cannot have more than limit bytes of capacity: a heap that runs out,
// or a disk that fills up.
class LimitedMemoryStream : public TMemoryStream {
 public:
  // The limit itself is allowed: with 8192, a request for 8192 bytes goes through and one for 8193
  // gives null, which is how the base class learns that there is no memory.
  explicit LimitedMemoryStream(std::int32_t limit) : limit_(limit) {}
  void* Reallocate(std::int32_t& capacity) override {
    return capacity > limit_ ? nullptr : TMemoryStream::Reallocate(capacity);
  }

 private:
  std::int32_t limit_;
};

// Records the counts it is asked to read.
class RecordingSource : public TMemoryStream {
 public:
  std::int32_t ReadData(void* buffer, std::int32_t count) override {
    // The count is noted before the read, so asked holds what the caller wanted even when the
    // source delivers less.
    asked.push_back(count);
    return TMemoryStream::ReadData(buffer, count);
  }
  std::vector<std::int32_t> asked;
};

// --- Memory streams ---

TEST(MemoryStream, CapacityGrowsInSteps) {
  struct Case {
    std::int32_t written;
    std::int32_t capacity;
  };
  // Capacity is the size rounded up to whole steps of 8192: 8192 bytes still fit one step, 8193
  // need a second, and 3 * 8192 + 5 = 24581 take four, 32768. Size stays at the exact count
  // written.
  for (const Case c : {Case{1, 8192}, Case{8192, 8192}, Case{8193, 16384},
                       Case{3 * 8192 + 5, 4 * 8192}}) {
    TMemoryStream stream;
    const std::string bytes(static_cast<std::size_t>(c.written), 'x');
    EXPECT_EQ(stream.WriteData(bytes.data(), c.written), c.written);
    EXPECT_EQ(stream.Capacity(), c.capacity) << c.written;
    EXPECT_EQ(stream.Size(), c.written);
  }
}

TEST(MemoryStream, SmallWritesKeepEveryByteAcrossReallocations) {
  TMemoryStream stream;
  const std::string bytes = RandomBytes(3 * 8192 + 1, 1);
  // The 24577 single-byte writes cross a step boundary several times, and the last byte alone
  // forces the fourth step. A reallocation that lost or moved the old contents would show in the
  // comparison below.
  for (const char c : bytes) ASSERT_EQ(stream.WriteData(&c, 1), 1);
  EXPECT_EQ(stream.Capacity(), 4 * 8192);
  EXPECT_EQ(StreamBytes(stream), bytes);
}

TEST(MemoryStream, ReserveAndEmpty) {
  TMemoryStream stream;
  EXPECT_TRUE(stream.Reserve(1));
  EXPECT_EQ(stream.Capacity(), 8192);
  EXPECT_EQ(stream.Size(), 0);  // capacity is not size
  LoadStream(stream, "abcdef");
  // A position other than zero is needed here, or the check that Empty also rewinds would prove
  // nothing.
  stream.SetPosition(3);
  stream.Empty();
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, ReadsStopAtTheEnd) {
  TMemoryStream stream;
  LoadStream(stream, "0123456789");
  char buffer[16] = {};
  // Three of the ten bytes are left at position 7, so asking for 16 gives 3 and moves the position
  // by 3, not by 16.
  stream.SetPosition(7);
  EXPECT_EQ(stream.ReadData(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(stream.Position(), 10);
  // At the end, past it and before the start a read gives nothing, and the position stays where it
  // was set: it is not pulled back into the stream.
  for (const std::int32_t position : {10, 11, 1000, -1}) {
    stream.SetPosition(position);
    EXPECT_EQ(stream.ReadData(buffer, 4), 0) << position;
    EXPECT_EQ(stream.Position(), position);
  }
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadData(buffer, -1), 0);
}

TEST(MemoryStream, WritingBeyondTheSizeExtendsIt) {
  TMemoryStream stream;
  LoadStream(stream, "abcd");
  // The write begins 6 bytes past the end of the 4, so the size becomes 10 + 3 = 13. Only the
  // bytes before and after the gap are compared; the contents of the gap are no part of what this
  // test promises.
  stream.SetPosition(10);
  EXPECT_EQ(stream.WriteData("xyz", 3), 3);
  EXPECT_EQ(stream.Size(), 13);
  EXPECT_EQ(stream.Position(), 13);
  const std::string bytes = StreamBytes(stream);
  EXPECT_EQ(bytes.substr(0, 4), "abcd");
  EXPECT_EQ(bytes.substr(10), "xyz");
}

TEST(MemoryStream, WritesThatCannotEndInRangeGiveZero) {
  TMemoryStream stream;
  stream.SetPosition(-1);
  EXPECT_EQ(stream.WriteData("a", 1), 0);
  // The end would be INT32_MAX + 2, which a 32-bit position cannot hold. The write must be refused
  // before that sum is used as a size.
  stream.SetPosition(INT32_MAX - 1);
  EXPECT_EQ(stream.WriteData("abc", 3), 0);
  stream.SetPosition(0);
  EXPECT_EQ(stream.WriteData("a", -1), 0);
  // A refused write leaves no trace: neither the size nor the capacity has moved from zero.
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Capacity(), 0);
}

TEST(MemoryStream, ResizeBelowThePositionMovesItToTheEnd) {
  TMemoryStream stream;
  LoadStream(stream, std::string(100, 'a'));
  stream.SetPosition(100);
  stream.Resize(40);
  EXPECT_EQ(stream.Size(), 40);
  EXPECT_EQ(stream.Position(), 40);
  // Position 10 lies below the new size, so growing leaves it alone; only a position beyond the
  // end is moved. 9000 bytes take two steps of 8192, hence 16384.
  stream.SetPosition(10);
  stream.Resize(9000);
  EXPECT_EQ(stream.Size(), 9000);
  EXPECT_EQ(stream.Position(), 10);
  EXPECT_EQ(stream.Capacity(), 16384);
  EXPECT_EQ(StreamBytes(stream).substr(0, 40), std::string(40, 'a'));
}

TEST(MemoryStream, ShrinkingAndGrowingAgainKeepTheBytesBelowTheSize) {
  TMemoryStream stream;
  const std::string bytes = RandomBytes(200000, 12);
  LoadStream(stream, bytes);
  // 200000 bytes round up to 25 steps of 8192. Shrinking to 10 gives the memory back down to one
  // step, and 300000 then take 37 steps, so both resizes really reallocate.
  EXPECT_EQ(stream.Capacity(), 204800);
  stream.Resize(10);
  EXPECT_EQ(stream.Capacity(), 8192);
  stream.Resize(300000);
  EXPECT_EQ(stream.Capacity(), 303104);
  EXPECT_EQ(StreamBytes(stream).substr(0, 10), bytes.substr(0, 10));
  stream.SetPosition(250000);
  // The write runs from 250000 to 310000, past both the size of 300000 and the capacity of 303104,
  // so it has to grow the stream once more on its way.
  EXPECT_EQ(stream.WriteBlock(bytes.data(), 60000), 60000);
  EXPECT_EQ(StreamBytes(stream).substr(250000), bytes.substr(0, 60000));
}

TEST(MemoryStream, SeekOrigins) {
  struct Case {
    std::int32_t offset;
    std::uint16_t origin;
    std::int32_t expected;
  };
  // From position 4 of a 10-byte stream; origin 3 is unknown and moves nothing.
  for (const Case c : {Case{6, 0, 6}, Case{3, 1, 7}, Case{-5, 1, -1}, Case{-2, 2, 8},
                       Case{5, 2, 15}, Case{7, 3, 4}}) {
    TMemoryStream stream;
    LoadStream(stream, "0123456789");
    stream.SetPosition(4);
    EXPECT_EQ(stream.SeekTo(c.offset, c.origin), c.expected) << c.offset << "/" << c.origin;
    EXPECT_EQ(stream.Position(), c.expected);
  }
}

TEST(MemoryStream, MemoryThatCannotBeHadLeavesTheStreamAsItWas) {
  LimitedMemoryStream stream(8192);
  const std::string first(8000, 'a');
  LoadStream(stream, first);
  stream.SetPosition(8000);
  const std::string more(500, 'b');
  // 8000 + 500 passes the limit of 8192. The write is all or nothing: it takes none of the bytes,
  // although 192 of them would have fitted.
  EXPECT_EQ(stream.WriteData(more.data(), 500), 0);
  EXPECT_EQ(stream.Size(), 8000);
  EXPECT_EQ(stream.Position(), 8000);
  EXPECT_EQ(stream.Capacity(), 8192);
  stream.Resize(20000);
  EXPECT_EQ(stream.Size(), 8000);
  EXPECT_EQ(StreamBytes(stream), first);
  // 8000 + 192 is exactly 8192, so no new memory is needed. That it works shows the failed write
  // and the failed resize left the old block usable.
  EXPECT_EQ(stream.WriteData(more.data(), 192), 192);  // what still fits is taken
}

TEST(CustomMemoryStream, ReadsAttachedMemoryItDoesNotOwn) {
  struct View : TCustomMemoryStream {
    std::int32_t WriteData(const void*, std::int32_t) override { return 0; }
  };
  char block[] = "attached bytes";
  View view;
  // Only 8 of the array's bytes are attached, so reads must stop at that length and not at the
  // terminating zero. The array is on the stack and declared before the view, so it outlives it
  // and must not be freed by it.
  view.AttachMemory(block, 8);
  char buffer[16] = {};
  EXPECT_EQ(view.Size(), 8);
  EXPECT_EQ(view.ReadBlock(buffer, 16), 8);
  EXPECT_EQ(std::string(buffer, 8), "attached");
  EXPECT_EQ(view.Memory(), block);
}

// --- The block copy ---

TEST(StreamCopy, CountZeroCopiesTheWholeSourceFromItsStart) {
  RecordingSource source;
  const std::string bytes = RandomBytes(100000, 2);
  LoadStream(source, bytes);
  // With a count of zero this position has to be ignored; a copy starting from 777 would come out
  // 777 bytes short.
  source.SetPosition(777);
  TMemoryStream target;
  EXPECT_EQ(target.CopyBytesFrom(source, 0), 100000);
  EXPECT_EQ(StreamBytes(target), bytes);
  // The length is known before the copy starts, so the second read asks for just the remaining
  // 38560 bytes and no further read is needed to find the end.
  EXPECT_EQ(source.asked, (std::vector<std::int32_t>{61440, 100000 - 61440}));
}

TEST(StreamCopy, MovesChunksOfAtMost61440AtBothPositions) {
  struct Case {
    std::int32_t count;
    std::vector<std::int32_t> reads;
  };
  const std::string bytes = RandomBytes(200000, 3);
  // The last read asks only for what is left of the count: 130000 is twice 61440 plus 7120. Asking
  // for a full chunk would take the source past the bytes that were requested.
  for (const Case& c : {Case{10, {10}}, Case{61440, {61440}}, Case{61441, {61440, 1}},
                        Case{130000, {61440, 61440, 7120}}}) {
    RecordingSource source;
    LoadStream(source, bytes);
    // Both streams start away from zero, so a copy that rewound either one would lose the "head"
    // or take the wrong bytes.
    source.SetPosition(5);
    TMemoryStream target;
    LoadStream(target, "head");
    target.SetPosition(4);
    EXPECT_EQ(target.CopyBytesFrom(source, c.count), c.count);
    EXPECT_EQ(source.asked, c.reads) << c.count;
    EXPECT_EQ(StreamBytes(target), "head" + bytes.substr(5, static_cast<std::size_t>(c.count)));
    EXPECT_EQ(source.Position(), 5 + c.count);
  }
}

TEST(StreamCopy, ShortSourceCopiesWhatItHasAndNothingElse) {
  for (const std::int32_t available : {0, 1000, 70000}) {
    RecordingSource source;
    const std::string bytes = RandomBytes(static_cast<std::size_t>(available), 4);
    LoadStream(source, bytes);
    TMemoryStream target;
    EXPECT_EQ(target.CopyBytesFrom(source, 200000), available);
    EXPECT_EQ(target.Size(), available);
    // With 70000 bytes the first read is full and the second gives 8560 of 61440, so there are
    // 70000 / 61440 + 1 = 2 reads. An empty source is still asked once.
    EXPECT_EQ(StreamBytes(target), bytes);
    // It stops at the first short read rather than asking again.
    EXPECT_EQ(source.asked.size(), static_cast<std::size_t>(available / 61440 + 1));
  }
}

TEST(StreamCopy, ShortWriteStopsTheCopyAndTellsWhatWasWritten) {
  RecordingSource source;
  LoadStream(source, RandomBytes(200000, 5));
  // The first 61440 bytes round up to a capacity of 65536, exactly the limit; the second chunk
  // would need room for 122880.
  LimitedMemoryStream target(65536);  // one chunk fits, the second does not
  EXPECT_EQ(target.CopyBytesFrom(source, 200000), 61440);
  // The second chunk had been read when its write failed, so the source has moved further than the
  // result tells. The result counts written bytes only, and no third read follows.
  EXPECT_EQ(source.asked.size(), 2u);
}

// --- File streams ---

TEST(FileStream, CreateWriteSeekReadResize) {
  TempFolder folder("sdf_stream");
  const std::string path = folder.ProgramPath("data.bin");
  const std::string bytes = RandomBytes(10000, 6);
  {
    // The stream has to end with this block, so that the contents are read back from disk once it
    // no longer holds the file.
    TFileStream file(path, os::ModeCreate);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.WriteBlock(bytes.data(), 10000), 10000);
    EXPECT_EQ(file.Size(), 10000);
    EXPECT_EQ(file.Position(), 10000);  // Size seeks back
    file.SetPosition(100);
    char buffer[50];
    EXPECT_EQ(file.ReadBlock(buffer, 50), 50);
    EXPECT_EQ(std::string(buffer, 50), bytes.substr(100, 50));
    EXPECT_EQ(file.SeekTo(-10, os::SeekEnd), 9990);
    EXPECT_EQ(file.ReadData(buffer, 50), 10);
    EXPECT_EQ(file.ReadData(buffer, 50), 0);
    file.Resize(4000);
    EXPECT_EQ(file.Size(), 4000);
    // A file refuses a position before its start, and -1 reports that failure. In a memory stream
    // the same value can be a position really taken.
    EXPECT_EQ(file.SeekTo(-1, os::SeekBegin), -1);
  }
  EXPECT_EQ(test::ReadContents(folder / "data.bin"), bytes.substr(0, 4000));
  {
    TFileStream file(path, os::ModeCreate);  // empties what is there
    EXPECT_EQ(file.Size(), 0);
  }
  EXPECT_EQ(fs::file_size(folder / "data.bin"), 0u);
}

TEST(FileStream, OpensExistingFilesWithTheirAccess) {
  TempFolder folder("sdf_stream");
  test::WriteContents(folder / "old.bin", "existing");
  const std::string path = folder.ProgramPath("old.bin");
  {
    TFileStream reader(path, os::AccessRead | os::ShareDenyNone);
    // Both streams are open at once, which the sharing mode must permit. Each has its own
    // position: the first has reached the end, yet the second still gets 3 bytes.
    TFileStream second(path, os::AccessRead | os::ShareDenyNone);
    char buffer[16];
    EXPECT_EQ(reader.ReadBlock(buffer, 16), 8);
    EXPECT_EQ(second.ReadBlock(buffer, 3), 3);
    EXPECT_EQ(reader.WriteBlock("x", 1), 0);  // read-only
  }
  {
    // Opening for writing, unlike ModeCreate, keeps the contents, so a byte written at position 8
    // lands after the existing 8.
    TFileStream writer(path, os::AccessWrite);
    writer.SetPosition(8);
    EXPECT_EQ(writer.WriteBlock("!", 1), 1);
  }
  EXPECT_EQ(test::ReadContents(folder / "old.bin"), "existing!");
}

TEST(FileStream, FailedOpenGivesMinusOneAndZeroCounts) {
  TempFolder folder("sdf_stream");
  fs::create_directory(folder / "sub");
  // Three ways to fail: no such file, a folder in place of a file, and a file in a folder that
  // does not exist.
  for (const std::string name : {"missing.bin", "sub", "nofolder\\a.bin"}) {
    TFileStream file(folder.ProgramPath(name), os::AccessRead | os::ShareDenyNone);
    EXPECT_FALSE(file.IsOpen()) << name;
    EXPECT_EQ(file.Position(), -1);
    EXPECT_EQ(file.Size(), -1);
    char byte = 0;
    EXPECT_EQ(file.ReadData(&byte, 1), 0);
    EXPECT_EQ(file.WriteData(&byte, 1), 0);
    TMemoryStream target;
    // Count zero asks for the whole source, whose size is -1 here. The copy has to end with
    // nothing copied and not take that for a length.
    EXPECT_EQ(target.CopyBytesFrom(file, 0), 0);
  }
  EXPECT_FALSE(fs::exists(folder / "missing.bin"));
}

TEST(FileStream, CopiesFileToFileInChunks) {
  TempFolder folder("sdf_stream");
  const std::string bytes = RandomBytes(3 * 61440 + 123, 7);
  test::WriteContents(folder / "in.bin", bytes);
  {
    TFileStream source(folder.ProgramPath("in.bin"), os::AccessRead | os::ShareDenyNone);
    TFileStream target(folder.ProgramPath("out.bin"), os::ModeCreate);
    // Count zero again starts from the beginning, now with files at both ends; the 184443 bytes
    // make three full chunks and one of 123.
    source.SetPosition(1000);
    EXPECT_EQ(target.CopyBytesFrom(source, 0), static_cast<std::int32_t>(bytes.size()));
  }
  EXPECT_EQ(test::ReadContents(folder / "out.bin"), bytes);
}

TEST(FileStream, NamesAreWindows1252OnEveryPlatform) {
  TempFolder folder("sdf_stream");
  {
    // The e is written as \x65 because a plain e after \xDF would be read as another hex digit of
    // that escape. Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1,
    // so it tells the two apart.
    TFileStream file(folder.ProgramPath("Gr\xFC\xDF\x65 \x80.txt"), os::ModeCreate);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.WriteBlock("hi", 2), 2);
  }
  EXPECT_EQ(test::ReadContents(folder.Path() / fs::u8path(u8"Gr\u00FC\u00DFe \u20AC.txt")), "hi");
}

}  // namespace
}  // namespace sdf
