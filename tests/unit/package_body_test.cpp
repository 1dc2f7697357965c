/*
 * Builds whole packages in memory and reads their bodies back, to check names, contents, sizes and
 * the refusal of damage. PackageBuilder gives the file and, on request, the positions of its
 * fields, so a test can overwrite one number. Reading goes through the trailer first, which yields
 * the position of the body size, then entry by entry with TBodyReader, whose NextEntry leaves the
 * stream at the contents for DecodeEntryContents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/aes.h"
#include "package/body.h"
#include "package/failure.h"
#include "package/trailer.h"
#include "package/writer.h"
#include "tests/support/package_builder.h"
#include "tests/support/stream_bytes.h"

namespace sdf {
namespace {

using test::BuilderEntry;
using test::MemoryStreamOf;
using test::PackageBuilder;
using test::PackageLayout;
using test::PatchLe32;

// One entry as read back: its decrypted name, its header as stored and its decoded contents.
struct Decoded {
  std::string Name;
  SdfEntryHeader Header;
  std::string Contents;
};

// The position is known only once the trailer's parts before it are read, so the reader goes
// through them in their order. The design and texts are read just to get past them, which is why
// one string serves for both link parts.
std::int32_t BodySizePosition(TStream& stream) {
  TTrailerReader reader(stream);
  std::string text;
  SdfDesign design = InitialDesign();
  reader.CheckMagic();
  reader.ReadDesign(design);
  reader.ReadPicture();
  reader.ReadRichText();
  reader.ReadLinkUrl(text);
  reader.ReadLinkCaption(text);
  reader.ReadNotice();
  return reader.BodySizePosition();
}

// Walks the whole body with the password the builder used.
std::vector<Decoded> DecodeAll(const std::string& file, const std::string& password) {
  auto stream = MemoryStreamOf(file);
  // Finding the position moves the stream, so the body reader cannot count on where the stream
  // stands when it is made.
  TBodyReader body(*stream, BodySizePosition(*stream));
  const AesKey256 key = MakeAesKey(password);
  std::vector<Decoded> out;
  TBodyEntry entry;
  while (body.NextEntry(entry)) {
    Decoded d;
    d.Name = DecodeEntryName(entry.NameBlock, key);
    d.Header = entry.Header;
    TMemoryStream sink;
    // This reads from where NextEntry left the stream, so nothing may move it in between. The sink
    // is new for each entry and holds that entry's bytes alone.
    DecodeEntryContents(*stream, entry.Header, key, sink);
    d.Contents = test::StreamBytes(sink);
    out.push_back(d);
  }
  return out;
}

std::string Varied(std::size_t size) { return test::RandomBytes(size, 7); }

TEST(PackageBody, DecodesStoredPackedAndEmptyEntries) {
  PackageBuilder b;
  // The third value asks for packing, the fourth sets RunAfterExtract.
  b.Add({"C:\\data\\plain.bin", Varied(100), false, false, {}});
  b.Add({"C:\\data\\sub\\packed.txt", std::string(500, 'z') + "end", true, false, {}});
  b.Add({"C:\\empty.txt", "", false, false, {}});
  b.Add({"C:\\sixteen.bytes!", "16-byte name", false, false, {}});
  b.Add({"C:\\twelve.txt", Varied(70000), true, false, {}});  // more than one copy chunk
  const std::vector<Decoded> d = DecodeAll(b.Build(), b.Password);
  ASSERT_EQ(d.size(), 5u);
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].Name, b.Entries[i].Name);
    EXPECT_EQ(d[i].Contents, b.Entries[i].Contents) << d[i].Name;
  }
  // 100 bytes fill seven blocks of 16, that is 112 as stored.
  EXPECT_EQ(d[0].Header.StoredSize, 112);  // 12 fill bytes dropped
  EXPECT_FALSE(IsPacked(d[0].Header));
  EXPECT_TRUE(IsPacked(d[1].Header));
  // Empty contents take no block at all, not one block of fill.
  EXPECT_EQ(d[2].Header.StoredSize, 0);
}

TEST(PackageBody, NameBlocksHoldTheNameAndZerosUpToWholeBlocks) {
  PackageBuilder b;
  b.Add({"C:\\abcdefghi", "x", false, false, {}});          // 12 characters
  b.Add({"C:\\abcdefghijklm", "y", false, false, {}});      // exactly 16
  b.Add({"C:\\abcdefghijklmn", "z", false, false, {}});     // 17
  auto stream = MemoryStreamOf(b.Build());
  TBodyReader body(*stream, BodySizePosition(*stream));
  const AesKey256 key = MakeAesKey(b.Password);
  // The builder stores a name of exactly 16 characters in one block with no zero behind it, so
  // decoding must also end a name at the end of its block.
  const std::size_t blocks[] = {16, 16, 32};
  TBodyEntry entry;
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(body.NextEntry(entry));
    EXPECT_EQ(entry.NameBlock.size(), blocks[i]);
    EXPECT_EQ(DecodeEntryName(entry.NameBlock, key), b.Entries[i].Name);
  }
  EXPECT_FALSE(body.NextEntry(entry));
  // 17 bytes are no whole number of AES blocks, which the cipher layer refuses with its own
  // exception type.
  EXPECT_THROW(DecodeEntryName(std::string(17, 'x'), key), EAESError);
}

TEST(PackageWriter, EveryNameBlockHoldsAZeroAfterTheName) {
  // A name that fills its blocks gets another one: 15 characters leave room for a zero in 16
  // bytes, 16 need 32, and 32 need 48.
  const std::pair<std::size_t, std::size_t> lengths[] = {{1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}};
  for (const auto& [length, block] : lengths) {
    const std::string plain = NameBlockPlain(std::string(length, 'n'));
    EXPECT_EQ(plain.size(), block) << length;
    EXPECT_EQ(plain.find('\0'), length) << length;
    EXPECT_EQ(plain.find_first_not_of('\0', length), std::string::npos) << length;
  }
}

TEST(PackageBody, WalkerSkipsContentsTheCallerLeftUnread) {
  PackageBuilder b;
  b.Add({"C:\\a", Varied(1000), true, true, {}});
  b.Add({"C:\\b", Varied(40), false, true, {}});
  PackageLayout layout;
  const std::string file = b.Build(&layout);
  auto stream = MemoryStreamOf(file);
  TBodyReader body(*stream, BodySizePosition(*stream));
  EXPECT_EQ(body.EntryCount(), 2);
  EXPECT_EQ(body.BodyStart(), layout.BodyAt);
  TBodyEntry entry;
  ASSERT_TRUE(body.NextEntry(entry));
  EXPECT_EQ(entry.ContentsPosition, layout.Entries[0].ContentsAt);
  EXPECT_EQ(stream->Position(), entry.ContentsPosition);
  // The first contents were never read, so the stream still stands before them. NextEntry has to
  // find the second entry from the sizes in the header, not from the stream's position.
  ASSERT_TRUE(body.NextEntry(entry));
  EXPECT_EQ(entry.ContentsPosition, layout.Entries[1].ContentsAt);
  EXPECT_EQ(entry.Header.RunAfterExtract, 1);
  EXPECT_FALSE(body.NextEntry(entry));
}

TEST(PackageBody, OnlyTheFirst32PasswordBytesFormTheKey) {
  PackageBuilder b;
  b.Password = std::string(32, 'k') + "12345678";
  b.Add({"C:\\long.txt", "forty", false, false, {}});
  // The two passwords agree in their first 32 bytes and differ in the 8 after them, yet this one
  // opens the package.
  const std::vector<Decoded> d = DecodeAll(b.Build(), std::string(32, 'k') + "other!!!");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].Contents, "forty");
}

TEST(PackageBody, CountOfZeroOrLessMeansNoEntry) {
  for (const std::int32_t count : {0, -1, INT32_MIN}) {
    PackageBuilder b;
    PackageLayout layout;
    std::string file = b.Build(&layout);
    // The count is the first field of the body. As a signed number it can be negative, and that
    // must end the walk at once instead of turning into a huge loop.
    PatchLe32(file, layout.BodyAt, count);
    auto stream = MemoryStreamOf(file);
    TBodyReader body(*stream, BodySizePosition(*stream));
    TBodyEntry entry;
    EXPECT_FALSE(body.NextEntry(entry)) << count;
  }
}

// A sink that takes nothing, as a full disk.
class TFullDisk : public TStream {
 public:
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  // Taking 0 of the bytes offered is how this stream refuses; it throws nothing, so the decoder
  // must check the count and raise the failure itself.
  std::int32_t WriteData(const void*, std::int32_t) override { return 0; }
  std::int32_t SeekTo(std::int32_t, std::uint16_t) override { return 0; }
};

TEST(PackageBody, OutputThatRefusesBytesIsAWriteErrorNotDamage) {
  PackageBuilder b;
  b.Add({"C:\\a", "some bytes", false, false, {}});
  auto stream = MemoryStreamOf(b.Build());
  TBodyReader body(*stream, BodySizePosition(*stream));
  TBodyEntry entry;
  ASSERT_TRUE(body.NextEntry(entry));
  TFullDisk full;
  EXPECT_THROW(DecodeEntryContents(*stream, entry.Header, MakeAesKey(b.Password), full), EFailure);
}

TEST(PackageBody, ProgressCountsStoredAndWrittenBytes) {
  PackageBuilder b;
  b.Add({"C:\\a", Varied(150000), false, false, {}});
  auto stream = MemoryStreamOf(b.Build());
  TBodyReader body(*stream, BodySizePosition(*stream));
  TBodyEntry entry;
  ASSERT_TRUE(body.NextEntry(entry));
  std::vector<std::pair<std::int32_t, std::int32_t>> calls;
  TMemoryStream sink;
  // A lambda without captures can serve as a plain function pointer, so the list it fills travels
  // through the context pointer.
  const auto record = [](void* context, std::int32_t stored, std::int32_t written) {
    static_cast<decltype(calls)*>(context)->emplace_back(stored, written);
  };
  DecodeEntryContents(*stream, entry.Header, MakeAesKey(b.Password), sink, {record, &calls});
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.back().second, 150000);
  // 150000 is 9375 blocks of 16, so there is no fill and the stored count ends equal to the
  // written one. Another size could make them differ.
  EXPECT_EQ(calls.back().first, 150000);
  // The written count must rise with every call, so no progress is reported twice.
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1].second, calls[i].second);
}

// Each row damages one field of a well-formed two-entry package; the walk or the decoding of
// the entry it belongs to must stop with a Damaged EFailure, never read garbage or hang.
TEST(PackageBody, DamageIsRefusedAtTheEntryItBelongsTo) {
  enum Field { BodySize, EntryCount, NameLength, PackedSize, UnpackedSize, StoredSize };
  struct Case {
    const char* What;
    Field Where;
    std::size_t Entry;
    std::int32_t Value;  // kPastBody: a length that reaches 16 bytes past the end of the body
  };
  // A marker, not a value to store: the real length depends on where the fields lie, and is worked
  // out once the package is built.
  constexpr std::int32_t kPastBody = INT32_MIN;
  const Case cases[] = {
      {"body size below its count", BodySize, 0, 3},
      {"body size past the file start", BodySize, 0, kPastBody},
      {"negative body size", BodySize, 0, -4},
      {"more entries than fit", EntryCount, 0, 1000},
      {"name length 0", NameLength, 1, 0},
      {"negative name length", NameLength, 1, -16},
      {"name length not a multiple of 16", NameLength, 1, 17},
      {"name length past the body", NameLength, 1, kPastBody},
      {"negative stored size", StoredSize, 1, -16},
      {"stored size not a multiple of 16", StoredSize, 0, 40},
      {"stored size past the body", StoredSize, 1, kPastBody},
      {"packed size past the stored size", PackedSize, 0, 5000},
      {"negative unpacked size", UnpackedSize, 0, -1},
      {"impossible expansion", UnpackedSize, 0, 0x7FFFFFFF},
      {"unpacked size past a plain entry", PackedSize, 1, 64},
  };
  for (const Case& c : cases) {
    PackageBuilder b;
    b.Add({"C:\\first.txt", std::string(3000, 'a'), true, false, {}});
    b.Add({"C:\\second.txt", Varied(40), false, false, {}});
    PackageLayout layout;
    std::string file = b.Build(&layout);
    const test::EntryLayout& e = layout.Entries[c.Entry];
    std::int64_t at = 0;
    std::int32_t value = c.Value;
    // The entry header holds the packed, unpacked and stored sizes in this order, four bytes each.
    switch (c.Where) {
      case BodySize: at = layout.BodySizeAt; break;
      case EntryCount: at = layout.BodyAt; break;
      case NameLength: at = e.NameLengthAt; break;
      case PackedSize: at = e.HeaderAt; break;
      case UnpackedSize: at = e.HeaderAt + 4; break;
      case StoredSize: at = e.HeaderAt + 8; break;
    }
    if (value == kPastBody) {
      // The start is the place the damaged length counts from. With a name block at 100 and the
      // body size field at 200 the value is 116, which ends at 216. A body size counts backwards
      // from its own field, so it is made larger than all that lies before it.
      const std::int64_t start = c.Where == BodySize ? 0 : c.Where == NameLength ? e.NameBlockAt
                                                                                  : e.ContentsAt;
      value = static_cast<std::int32_t>(
          c.Where == BodySize ? layout.BodySizeAt + 16 : layout.BodySizeAt - start + 16);
    }
    // Both sizes are set to 64, so they agree with each other and only the 48 bytes stored for 40
    // bytes of contents contradict them.
    if (c.Where == PackedSize && c.Entry == 1) {  // plain entry claiming more than it stores
      PatchLe32(file, e.HeaderAt + 4, value);
    }
    PatchLe32(file, at, value);
    // The whole of DecodeAll is under test, so the refusal may come from the reader's
    // construction, from the walk or from the decoding.
    EXPECT_THROW(DecodeAll(file, b.Password), EFailure) << c.What;
  }
}

TEST(PackageBody, DamagedOrShortZlibContentsAreDamage) {
  // Each entry states 200 bytes, while its last value supplies the stored bytes directly. A stream
  // that unpacks to 150 is damage even when other bytes follow it, as those are no contents.
  const std::string stated(200, 'x');
  const BuilderEntry cases[] = {
      {"C:\\not zlib", stated, true, false, std::string(64, '\x13')},
      {"C:\\fewer bytes than stated", stated, true, false, ZlibCompress(std::string(150, 'x'))},
      {"C:\\zlib and trailing bytes, short", stated, true, false,
       ZlibCompress(std::string(150, 'x')) + "garbage after the stream"},
      {"C:\\packed without data", stated, true, false, std::string()},
  };
  for (const BuilderEntry& damaged : cases) {
    PackageBuilder b;
    b.Add(damaged);
    // With another entry behind it, a decoder that reads on for the missing bytes would find some,
    // so the failure must come from the entry's own limits.
    b.Add({"C:\\after", "after", false, false, {}});
    EXPECT_THROW(DecodeAll(b.Build(), b.Password), EFailure) << damaged.Name;
  }
}

TEST(PackageBody, FailureSticks) {
  PackageBuilder b;
  b.Add({"C:\\a", "x", false, false, {}});
  PackageLayout layout;
  std::string file = b.Build(&layout);
  PatchLe32(file, layout.Entries[0].NameLengthAt, 0);
  auto stream = MemoryStreamOf(file);
  TBodyReader body(*stream, BodySizePosition(*stream));
  TBodyEntry entry;
  EXPECT_THROW(body.NextEntry(entry), EFailure);
  // The second call must throw again: returning false would look like the regular end of the body,
  // and a caller who had caught the first failure would take the package for complete.
  EXPECT_THROW(body.NextEntry(entry), EFailure);
}

}  // namespace
}  // namespace sdf
