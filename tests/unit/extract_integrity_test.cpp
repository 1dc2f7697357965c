// Damaged copies of one package: what each reader makes of four zero bytes written into it.
// A reader may refuse a copy or deliver the original bytes; it must never deliver other bytes
// as if they were sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "package/trailer.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

std::string Text(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "line " + std::to_string(line * 7919 % 100003) + " of a text that packs well\n";
  }
  text.resize(size);
  return text;
}

// What the user reads about the window's picture and description.
std::string Bitmap() { return "BM" + Text(5000); }
std::string Description() { return "{\\rtf1\\ansi " + Text(3000) + "}"; }

PackageBuilder OnePackage() {
  PackageBuilder builder;
  builder.Picture = Bitmap();
  builder.RichText = Description();
  builder.Add({"C:\\docs\\packed.txt", Text(120000), true, false, {}})
      .Add({"C:\\docs\\stored.bin", Text(5000), false, false, {}})
      .Add({"C:\\last.txt", Text(20000), true, false, {}});
  return builder;
}

// Writes four zero bytes at offset; they must change the file, or the case would test nothing.
std::string Damaged(std::string file, std::int64_t offset) {
  const std::string before = file.substr(static_cast<std::size_t>(offset), 4);
  file.replace(static_cast<std::size_t>(offset), 4, 4, '\0');
  EXPECT_NE(before, std::string(4, '\0')) << "offset " << offset;
  return file;
}

// Entry i's encrypted contents: first byte, and the start of its last cipher block, which holds
// the end of the zlib data with its checksum.
std::int64_t ContentsAt(const PackageLayout& at, int i) { return at.Entries[i].ContentsAt; }
std::int64_t LastBlockAt(const PackageLayout& at, int i) {
  return at.Entries[i].ContentsAt + at.Entries[i].Header.StoredSize - 16;
}

class IntegrityTest : public testing::TestWithParam<EngineMode>, public ExtractionFixture {
 protected:
  // "none" when the run completed, else FailureOf's text; the files are left for the caller.
  std::string Run(const std::string& file, const PackageLayout& layout) {
    fs::remove_all(Dest());
    ExtractionOptions options;
    options.UseTempFiles = GetParam().UseTempFiles;
    RecordingObserver observer;
    std::unique_ptr<TOrderedJobs> workers;
    if (GetParam().Workers > 0) {
      workers = std::make_unique<TOrderedJobs>(GetParam().Workers, 1 << 20, 8);
    }
    return FailureOf([&] {
      ExtractFile(file, layout, builder_.Password, observer, options, {}, workers.get());
    });
  }

  PackageBuilder builder_ = OnePackage();
};

TEST_P(IntegrityTest, DamagedCompressedContentsAreRefusedAndEarlierFilesStayExact) {
  PackageLayout at;
  const std::string good = builder_.Build(&at);
  const struct {
    const char* what;
    std::int64_t offset;
    int damagedEntry;  // files before it must be complete
  } cases[] = {
      {"first block of a packed entry", ContentsAt(at, 0), 0},
      {"middle of a packed entry", ContentsAt(at, 0) + at.Entries[0].Header.StoredSize / 2, 0},
      {"block holding the checksum", LastBlockAt(at, 0), 0},
      {"the last entry's checksum block", LastBlockAt(at, 2), 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(Damaged(good, c.offset), at), "damaged") << c.what;
    // What came out of it, half a file or all of it with wrong bytes, is not the file.
    const fs::path damaged = c.damagedEntry == 0 ? Dest() / "docs" / "packed.txt" : Dest() / "last.txt";
    EXPECT_FALSE(fs::exists(damaged)) << c.what;
    for (int i = 0; i < c.damagedEntry; ++i) {
      EXPECT_EQ(ReadContents(Dest() / "docs" / (i == 0 ? "packed.txt" : "stored.bin")),
                builder_.Entries[i].Contents)
          << c.what;
    }
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{}) << c.what;
  }
  EXPECT_EQ(Run(good, at), "none");
  EXPECT_EQ(ReadContents(Dest() / "last.txt"), builder_.Entries[2].Contents);
}

// Four zero bytes at 40 places spread over a packed entry's encrypted contents.
TEST_P(IntegrityTest, NoneOfFortyDamagedCopiesComesOutAsSoundWithOtherBytes) {
  PackageLayout at;
  const std::string good = builder_.Build(&at);
  const std::int64_t stored = at.Entries[0].Header.StoredSize;
  for (int place = 0; place < 40; ++place) {
    const std::int64_t offset = ContentsAt(at, 0) + (stored - 4) * place / 39;
    const std::string outcome = Run(Damaged(good, offset), at);
    if (outcome == "none") {
      EXPECT_EQ(ReadContents(Dest() / "docs" / "packed.txt"), builder_.Entries[0].Contents)
          << "damage at byte " << offset << " came out as a sound file";
    } else {
      EXPECT_EQ(outcome, "damaged") << "byte " << offset;
      EXPECT_FALSE(fs::exists(Dest() / "last.txt")) << "byte " << offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, IntegrityTest, testing::ValuesIn(kEngineModes), ModeName);

// The window's blocks: one that fails its checksum is left out, and the next one still reads.
TEST(IntegrityTrailerTest, ABlockFailingItsChecksumIsLeftOutAndTheRestReads) {
  PackageBuilder builder = OnePackage();
  PackageLayout at;
  const std::string good = builder.Build(&at);
  const struct {
    const char* what;
    std::int64_t offset;  // the last 4 bytes of the block's zlib data: its Adler-32 value
    bool pictureDamaged, richTextDamaged;
  } cases[] = {
      {"sound", -1, false, false},
      {"picture", at.PictureHeaderAt - 4, true, false},
      {"description", at.RichTextHeaderAt - 4, false, true},
  };
  for (const auto& c : cases) {
    const std::string file = c.offset < 0 ? good : Damaged(good, c.offset);
    auto stream = MemoryStreamOf(file);
    TTrailerReader reader(*stream);
    ASSERT_TRUE(reader.CheckMagic());
    EXPECT_EQ(reader.ReadPicture(), c.pictureDamaged ? "" : builder.Picture) << c.what;
    EXPECT_EQ(reader.ReadRichText(), c.richTextDamaged ? "" : builder.RichText) << c.what;
    EXPECT_EQ(reader.PictureBlock().State == BlockState::Damaged, c.pictureDamaged) << c.what;
    EXPECT_EQ(reader.RichTextBlock().State == BlockState::Damaged, c.richTextDamaged) << c.what;
    std::string url;
    EXPECT_NO_THROW(reader.ReadLinkUrl(url)) << c.what;
  }
}

}  // namespace
}  // namespace sdf::test
