// The extraction engine on real packages and folders, in both of its ways (through the
// program's temporary files and streamed); each case looks at the disk afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "extract/extraction.h"
#include "os/system.h"
#include "package/failure.h"
#include "package/writer.h"
#include "streams/zlib_stream.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

// The fixed seed makes the same bytes on each run, so a failure can be repeated, and distinct
// seeds keep two entries from holding the same contents. Each 32-bit draw is cut to its low byte.
// Such bytes hardly shrink when packed.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Appends whole numbered lines until the size is reached or passed. The running number makes a
// lost, doubled or swapped stretch show in a comparison, which one repeated line would hide. Size
// 0 gives an empty string.
std::string Text(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "line " + std::to_string(line) + " of a text that packs well\r\n";
  }
  // The last line usually overshoots. For 1000, ten lines of 34 bytes and nineteen of 35 make
  // 1005, and the cut drops the last five, so callers get exactly the size they asked for.
  text.resize(size);
  return text;
}

// Each TEST_P below runs once per engine mode, and the same expectations must hold in both ways
// unless the test branches on the mode itself. A test that changes an option starts from
// Options(), so that the mode under test is kept.
class ExtractRunTest : public testing::TestWithParam<EngineMode>, public ExtractionFixture {
 protected:
  ExtractionOptions Options() const {
    ExtractionOptions options;
    options.UseTempFiles = GetParam().UseTempFiles;
    return options;
  }
  // The mode's workers, or nullptr; small budgets, so that Submit waits now and then.
  TOrderedJobs* Workers() {
    // The pool is made on first use and kept for the test, so several runs within one test share
    // it. That also shows that a run which failed leaves the workers usable for the next. A mode
    // with zero workers gets nullptr.
    if (GetParam().Workers > 0 && !workers_) {
      workers_ = std::make_unique<TOrderedJobs>(GetParam().Workers, 1 << 20, 8);
    }
    return workers_.get();
  }
  // An empty dest stands for the fixture's Dest(), where the tests then look. The options here
  // leave Overwrite at its default, which replaces existing files; a test that needs it off calls
  // Extract directly.
  ExtractionResult RunEngine(const PackageBuilder& builder, const fs::path& dest = {}) {
    return Extract(builder, observer_, Options(), dest, Workers());
  }
  std::unique_ptr<TOrderedJobs> workers_;
  RecordingObserver observer_;
};

TEST_P(ExtractRunTest, WritesEveryFileByteForByteWithItsFolders) {
  PackageBuilder builder;
  // The sizes sit around a sixteen-byte block: 0, 16, 17, and 100003, which is 6250 blocks and 3
  // bytes. The packed random entry covers contents that deflate cannot make smaller.
  builder.Add(Entry("C:\\data\\sub\\report.txt", Text(300000), /*packed=*/true))
      .Add(Entry("C:\\data\\random.bin", RandomBytes(100003, 1)))
      .Add(Entry("C:\\data\\packed-random.bin", RandomBytes(70000, 2), /*packed=*/true))
      .Add(Entry("C:\\empty.txt", ""))
      .Add(Entry("C:\\one-block.bin", RandomBytes(16, 3)))
      .Add(Entry("C:\\odd.txt", "seventeen bytes!!"))
      .Add(Entry("C:\\top.txt", "at the destination's top"))
      .Add(Entry("C:\\Gr\xFC\xDF" "e.txt", "umlauts in the name"));

  const ExtractionResult result = RunEngine(builder);

  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(result.ExtractedDir, ProgramPathOf(Dest()) + "\\");
  EXPECT_EQ(ReadContents(Dest() / "data" / "sub" / "report.txt"), builder.Entries[0].Contents);
  EXPECT_EQ(ReadContents(Dest() / "data" / "random.bin"), builder.Entries[1].Contents);
  EXPECT_EQ(ReadContents(Dest() / "data" / "packed-random.bin"), builder.Entries[2].Contents);
  EXPECT_EQ(ReadContents(Dest() / "one-block.bin"), builder.Entries[4].Contents);
  EXPECT_EQ(ReadContents(Dest() / "odd.txt"), builder.Entries[5].Contents);
  EXPECT_EQ(ReadContents(Dest() / "top.txt"), builder.Entries[6].Contents);
  // This name is in Windows-1252 bytes, so it is looked up through the os layer and not through
  // fs::path. The literal is split before the e because a hex escape takes in each hex digit that
  // follows, and e is one.
  EXPECT_TRUE(os::FileExists(ProgramPathOf(Dest()) + "\\Gr\xFC\xDF" "e.txt"));
  EXPECT_EQ(TreeOf(Dest()).size(), 10u) << "eight files and two folders, nothing else";
  EXPECT_EQ(fs::file_size(Dest() / "empty.txt"), 0u);
  // The observer gets the name part without its folders, in package order. With workers this also
  // checks that entries finishing at different times are still reported in order.
  EXPECT_EQ(observer_.names, (std::vector<std::string>{
                                 "report.txt", "random.bin", "packed-random.bin", "empty.txt",
                                 "one-block.bin", "odd.txt", "top.txt", "Gr\xFC\xDF" "e.txt"}));
  EXPECT_EQ(observer_.written.size(), 8u);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

TEST_P(ExtractRunTest, OverallProgressMovesTwicePerEntry) {
  // Two equal entries: about 25, 50, 75 and 100, a little short because BodySize also counts
  // the count, headers and names.
  PackageBuilder builder;
  builder.Add(Entry("C:\\a.bin", RandomBytes(65536, 4)))
      .Add(Entry("C:\\b.bin", RandomBytes(65536, 5)));
  RunEngine(builder);
  // Each entry moves the bar by half its bytes at a time. 32768 of the 131072 content bytes would
  // be exactly 25 percent; the extra bytes in BodySize push each share just under its quarter,
  // hence one less at each step.
  EXPECT_EQ(observer_.overall, (std::vector<int>{24, 49, 74, 99}));
}

TEST_P(ExtractRunTest, DamageInTheSecondOfThreeEntriesEndsTheRunThere) {
  // An intact zlib stream that ends too early: it inflates to 21 bytes where the entry promises
  // 20000. The garbage below is the other kind of damage, bytes that are no zlib stream at all.
  const std::string shortStream = ZlibCompress("only part of the file");
  const std::string garbage = RandomBytes(4000, 6);
  for (const std::string* data : {&shortStream, &garbage}) {
    // Without this, first.txt from the previous round could satisfy the check below although the
    // present run had written nothing.
    fs::remove_all(Dest());
    PackageBuilder builder;
    builder.Add(Entry("C:\\first.txt", Text(200000), /*packed=*/true));
    // Within what its stored bytes may inflate to: damage that only the contents show, not
    // a walk of the headers (sdfx's first pass).
    BuilderEntry damaged = Entry("C:\\second.txt", Text(20000), /*packed=*/true);
    // Only the stored bytes are swapped. Contents keeps the original 20000 bytes, so the entry's
    // claim and its data no longer agree.
    damaged.Data = *data;
    builder.Add(damaged).Add(Entry("C:\\third.txt", "never reached"));

    EXPECT_EQ(FailureOf([&] { RunEngine(builder); }), "damaged");

    // What was finished before the damage stays on the disk; a failed run does not roll back. The
    // third entry must not appear even where workers could have begun on it.
    EXPECT_EQ(ReadContents(Dest() / "first.txt"), builder.Entries[0].Contents);
    EXPECT_FALSE(fs::exists(Dest() / "third.txt"));
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
}

// sdfx's way: the damaged entry costs only itself in a streamed run, listed in the result;
// the program's run through temporary files still ends there.
TEST_P(ExtractRunTest, AskedToGoOnAStreamedRunListsTheDamagedEntryAndWritesTheRest) {
  PackageBuilder builder;
  builder.Add(Entry("C:\\first.txt", Text(200000), /*packed=*/true));
  BuilderEntry damaged = Entry("C:\\d\\second.txt", Text(50000), /*packed=*/true);
  damaged.Data = RandomBytes(4000, 7);
  builder.Add(damaged).Add(Entry("C:\\d\\third.txt", "after the damage"));
  ExtractionOptions options = Options();
  options.GoOnAfterDamage = true;
  // GoOnAfterDamage has no effect on a run through temporary files: it still throws, and the entry
  // after the damage is not written.
  if (options.UseTempFiles) {
    EXPECT_EQ(FailureOf([&] { Extract(builder, observer_, options, {}, Workers()); }), "damaged");
    EXPECT_FALSE(fs::exists(Dest() / "d" / "third.txt"));
    return;
  }
  const ExtractionResult result = Extract(builder, observer_, options, {}, Workers());
  ASSERT_EQ(result.Damaged.size(), 1u);
  EXPECT_EQ(result.Damaged[0].Name, "C:\\d\\second.txt");
  EXPECT_NE(result.Damaged[0].Reason.find("damaged package"), std::string::npos);
  // The damaged entry and the third share folder d, so the folder must stay usable after the
  // failure, and no partial second.txt may remain in it.
  EXPECT_EQ(ReadContents(Dest() / "first.txt"), builder.Entries[0].Contents);
  EXPECT_FALSE(fs::exists(Dest() / "d" / "second.txt"));
  EXPECT_EQ(ReadContents(Dest() / "d" / "third.txt"), "after the damage");
  // The observer hears of a written file for the first and third entries, not for the damaged one.
  EXPECT_EQ(observer_.written.size(), 2u);
}

TEST_P(ExtractRunTest, BareNamesLandDirectlyInTheDestination) {
  PackageBuilder builder;
  // A name without a drive root is accepted as well. From the second only the drive part is
  // dropped, so D:drive.txt becomes drive.txt directly under the destination.
  builder.Add(Entry("bare.txt", "one")).Add(Entry("D:drive.txt", "two"));
  RunEngine(builder, Dest());
  EXPECT_EQ(ReadContents(Dest() / "bare.txt"), "one");
  EXPECT_EQ(ReadContents(Dest() / "drive.txt"), "two");
}

TEST_P(ExtractRunTest, HostileNamesAreSkippedOneByOneAndNothingLandsOutsideTheDestination) {
  // Refusal goes by the form of the name, not by where it would end. The entry with one parent
  // step after one folder would resolve to a file inside the destination and is still skipped.
  const char* const hostile[] = {
      "..\\x.txt",       "C:\\a\\..\\..\\x.txt", "D:..",            "C:\\a:stream",
      "\\\\server\\share\\x.txt", "\\\\?\\C:\\x.txt",    "C:\\CON",       "C:\\nul.txt",
      "C:\\a/../../x.txt", "nul",            "C:\\a\\..\\x.txt", "C:\\a\\b\\..\\..\\..\\x.txt",
  };
  // The destination lies two folders down, so that a parent step would still land in Root().
  const fs::path dest = Root() / "outer" / "dest";
  for (const char* name : hostile) {
    // A fresh tree for each name, so a stray file is charged to the name that made it and the two
    // good files are proved anew.
    fs::remove_all(Root() / "outer");
    fs::create_directories(dest);
    PackageBuilder builder;
    builder.Add(Entry("C:\\before.txt", "written"))
        .Add(Entry(name, "hostile"))
        .Add(Entry("C:\\after.txt", "written after it"));

    const ExtractionResult result = RunEngine(builder, dest);
    // An unsafe name costs its own entry and no more: the run goes on and lists it under the name
    // as stored. Damage, by contrast, ends a run unless the options say otherwise.
    ASSERT_EQ(result.Skipped.size(), 1u) << name;
    EXPECT_EQ(result.Skipped[0].Name, name);
    EXPECT_EQ(result.Skipped[0].Reason, "unsafe stored name");

    // The listing starts at Root(), not at the destination, so a file that climbed out shows up
    // here. Besides the two written files it holds the package and the temporary folder.
    EXPECT_EQ(TreeOf(Root()), (std::vector<std::string>{"outer", "outer/dest",
                                                        "outer/dest/after.txt",
                                                        "outer/dest/before.txt", "package.exe",
                                                        "tmp"}))
        << name;
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{}) << name;
  }
}

// Whether this system lets a test plant links (Windows programs under Wine cannot; the
// decryptor's folder case runs end to end there instead).
bool LinksCanBePlanted(const fs::path& root) {
  std::error_code error;
  // The error_code form reports a refusal instead of throwing, so the caller can skip its test.
  // Removing the probe takes away the link and not the folder it points to, and does no harm if no
  // link was made.
  fs::create_directory_symlink(root, root / "probe-link", error);
  fs::remove(root / "probe-link");
  return !error;
}

// Links an attacker (or an earlier archive) left in the destination: none may carry a write
// outside it.
TEST_P(ExtractRunTest, LinksStandingInTheDestinationCarryNothingOutsideIt) {
  if (!LinksCanBePlanted(Root())) GTEST_SKIP() << "no links here";
  const struct {
    const char* what;
    const char* link;    // below the destination
    const char* target;  // below outside
    bool folder;
    bool overwrite;
    const char* entry;
    bool skipped;        // the entry is refused; else written as a file in the link's place
  } cases[] = {
      {"a folder link", "link", "", true, true, "C:\\link\\x.txt", true},
      {"a folder link, deeper", "link", "", true, true, "C:\\link\\sub\\y.txt", true},
      {"a link below a real folder", "real/link", "", true, true, "C:\\real\\link\\z.txt", true},
      {"a dangling folder link", "gone", "missing", true, true, "C:\\gone\\x.txt", true},
      {"a file link, replaced", "f.txt", "victim.txt", false, true, "C:\\f.txt", false},
      {"a dangling file link, replaced", "g.txt", "new.txt", false, true, "C:\\g.txt", false},
  };
  for (const auto& c : cases) {
    const fs::path dest = Root() / "dest", outside = Root() / "outside";
    // remove_all deletes a link left by the previous case without following it, so clearing dest
    // does not reach into outside.
    fs::remove_all(dest);
    fs::remove_all(outside);
    fs::create_directories(dest / "real");
    fs::create_directories(outside);
    WriteContents(outside / "victim.txt", "the user's own");
    const fs::path link = dest / c.link;
    if (c.folder) {
      // An empty target makes the link point at outside itself. The target called missing does not
      // exist, so a file or folder made through that link would show as a new item in the listing
      // of outside.
      fs::create_directory_symlink(outside / c.target, link);
    } else {
      fs::create_symlink(outside / c.target, link);
    }
    // Taken after the links are planted and before the run. Comparing listings catches new or
    // removed items; victim.txt is read separately because a changed content leaves the listing
    // the same.
    const std::vector<std::string> outsideBefore = TreeOf(outside);

    PackageBuilder builder;
    builder.Add(Entry(c.entry, "from the package")).Add(Entry("C:\\after.txt", "after"));
    ExtractionOptions options = Options();
    options.Overwrite = c.overwrite;
    const ExtractionResult result = Extract(builder, observer_, options, dest);

    EXPECT_EQ(TreeOf(outside), outsideBefore) << c.what;
    EXPECT_EQ(ReadContents(outside / "victim.txt"), "the user's own") << c.what;
    EXPECT_EQ(ReadContents(dest / "after.txt"), "after") << c.what;
    ASSERT_EQ(result.Skipped.size(), c.skipped ? 1u : 0u) << c.what;
    if (c.skipped) {
      // The reason names the link itself, not the entry's path: for link\sub\y.txt it is still the
      // folder link. The refused entry must also leave the link standing.
      EXPECT_EQ(result.Skipped[0].Reason,
                "a link stands in the destination: " + ProgramPathOf(link)) << c.what;
      EXPECT_TRUE(fs::is_symlink(link)) << c.what;
    } else {
      // With overwriting on, a link in the file's own place is replaced and not written through:
      // afterwards a regular file stands there, and the former target is untouched.
      EXPECT_FALSE(fs::is_symlink(link)) << c.what;
      EXPECT_EQ(ReadContents(link), "from the package") << c.what;
    }
  }
}

TEST_P(ExtractRunTest, AFileLinkIsAnExistingFileWithoutOverwrite) {
  if (!LinksCanBePlanted(Root())) GTEST_SKIP() << "no links here";
  const fs::path dest = Root() / "dest", outside = Root() / "outside";
  fs::create_directories(dest);
  fs::create_directories(outside);
  fs::create_symlink(outside / "new.txt", dest / "g.txt");  // dangling: no file exists there
  PackageBuilder builder;
  builder.Add(Entry("C:\\g.txt", "from the package"));
  ExtractionOptions options = Options();
  options.Overwrite = false;
  try {
    Extract(builder, observer_, options, dest);
    ADD_FAILURE() << "wrote over the link";
  } catch (const EFailure& e) {
    // The link counts as an existing file although its target is missing. A check that followed
    // the link would find nothing there and go on to create new.txt outside.
    EXPECT_EQ(e.Kind(), FailureKind::Exists);
  }
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_TRUE(fs::is_symlink(dest / "g.txt"));
}

TEST_P(ExtractRunTest, TheDestinationItselfMayBeALink) {
  if (!LinksCanBePlanted(Root())) GTEST_SKIP() << "no links here";
  fs::create_directories(Root() / "real");
  fs::create_directory_symlink(Root() / "real", Root() / "dest");
  PackageBuilder builder;
  builder.Add(Entry("C:\\sub\\a.txt", "a"));
  // The rule against links holds below the destination. The destination itself is the user's
  // choice, so a link there is followed and no entry is skipped.
  EXPECT_TRUE(Extract(builder, observer_, Options(), Root() / "dest").Skipped.empty());
  EXPECT_EQ(ReadContents(Root() / "real" / "sub" / "a.txt"), "a");
}

TEST_P(ExtractRunTest, AnOutputThatCannotBeCreatedIsAFailure) {
  // Both cases run with overwriting on, which replaces files but neither a folder in the file's
  // place nor a file where a folder is needed.
  const struct {
    const char* name;
    const char* blocker;  // made under the destination before the run
    bool folder;
  } cases[] = {
      {"C:\\taken.txt", "taken.txt", true},       // a folder where the file should go
      {"C:\\file\\inner.txt", "file", false},     // a file where a folder should go
  };
  for (const auto& c : cases) {
    fs::remove_all(Dest());
    fs::create_directories(Dest());
    if (c.folder) {
      fs::create_directories(Dest() / c.blocker);
    } else {
      WriteContents(Dest() / c.blocker, "in the way");
    }
    PackageBuilder builder;
    builder.Add(Entry(c.name, Text(1000))).Add(Entry("C:\\later.txt", "x"));
    try {
      RunEngine(builder);
      ADD_FAILURE() << c.name;
    } catch (const EFailure& e) {
      // Unlike an unsafe name, an output that cannot be made ends the run, so the entry after it
      // is not written either.
      EXPECT_EQ(e.Kind(), FailureKind::Io) << c.name;
    }
    EXPECT_FALSE(fs::exists(Dest() / "later.txt"));
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
}

TEST_P(ExtractRunTest, ExistingFilesAreKeptUnlessOverwriting) {
  PackageBuilder builder;
  builder.Add(Entry("C:\\kept.txt", "from the package"));
  fs::create_directories(Dest());
  // Longer than the entry: an overwritten file holds the entry's bytes and nothing after them.
  const std::string own = "the user's own, longer than the package's";
  WriteContents(Dest() / "kept.txt", own);

  ExtractionOptions keep = Options();
  keep.Overwrite = false;
  try {
    Extract(builder, observer_, keep, {}, Workers());
    ADD_FAILURE() << "overwrote an existing file";
  } catch (const EFailure& e) {
    EXPECT_EQ(e.Kind(), FailureKind::Exists);
  }
  // The refusal must come before the file is opened for writing, or the user's contents would
  // already be cut off or changed here.
  EXPECT_EQ(ReadContents(Dest() / "kept.txt"), own);

  RunEngine(builder);
  EXPECT_EQ(ReadContents(Dest() / "kept.txt"), "from the package");
}

TEST_P(ExtractRunTest, CancelFinishesTheEntryInProgressAndReadsNoMore) {
  PackageBuilder builder;
  for (int i = 1; i <= 5; ++i) {
    // Even numbers are packed, so the cancelled entry, the third, is a stored one. The texts begin
    // alike, and their lengths, 100001 to 100005, tell the files apart.
    builder.Add(Entry("C:\\f" + std::to_string(i) + ".txt", Text(100000 + i), i % 2 == 0));
  }
  // The mark is on f5, which the cancelled run does not reach. RunFile must therefore stay empty
  // and not name a file that was not extracted.
  builder.Entries[4].RunAfterExtract = true;
  observer_.cancelWhileNaming = 3;

  const ExtractionResult result = RunEngine(builder);

  EXPECT_TRUE(result.Cancelled);
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    EXPECT_EQ(ReadContents(Dest() / name), builder.Entries[i - 1].Contents) << name;
  }
  EXPECT_EQ(TreeOf(Dest()), (std::vector<std::string>{"f1.txt", "f2.txt", "f3.txt"}));
  // Entry four is not even announced. With workers this means that work begun ahead is dropped
  // without a report or a file.
  EXPECT_EQ(observer_.names.size(), 3u);
  EXPECT_EQ(result.RunFile, "");
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

TEST_P(ExtractRunTest, MarksTheMessageFileAndTheLastFileToRun) {
  PackageBuilder builder;
  BuilderEntry first = Entry("C:\\setup\\first.exe", "MZ one");
  first.RunAfterExtract = true;
  BuilderEntry second = Entry("C:\\setup\\second.exe", "MZ two");
  second.RunAfterExtract = true;
  // The message file is recognised without regard to case, and by its whole name: the .bak entry
  // at the end contains the name but must not take its place. The result keeps the spelling stored
  // in the package.
  builder.Add(Entry("C:\\docs\\12msgEVT.TXT", "read me first"))
      .Add(first)
      .Add(second)
      .Add(Entry("C:\\docs\\12MSGevt.txt.bak", "not the message file"));

  const ExtractionResult result = RunEngine(builder);

  const std::string dest = ProgramPathOf(Dest());
  EXPECT_EQ(result.MessageFile, dest + "\\docs\\12msgEVT.TXT");
  // Two entries carry the mark, and the later one in package order wins.
  EXPECT_EQ(result.RunFile, dest + "\\setup\\second.exe");

  PackageBuilder plain;
  plain.Add(Entry("C:\\readme.txt", "x"));
  const ExtractionResult none = RunEngine(plain);
  EXPECT_EQ(none.MessageFile, "");
  EXPECT_EQ(none.RunFile, "");
  EXPECT_EQ(none.ExtractedDir, dest + "\\");
}

// A destination the user named outside Windows-1252 (a command line's path) holds the files;
// nothing lands under another spelling of it.
TEST_P(ExtractRunTest, ADestinationOutsideWindows1252HoldsTheFiles) {
  PackageBuilder builder;
  builder.Add(Entry("C:\\d\\Gr\xFC\xDF" "e.txt", "umlauts below", true))
      .Add(Entry("C:\\top.txt", "at the top"));
  const fs::path dest = Root() / fs::u8path("\xCE\xA9 \xE4\xB8\xAD");  // U+03A9, U+4E2D

  const ExtractionResult result = RunEngine(builder, dest);

  // The stored name's Windows-1252 bytes FC and DF are the same letters as C3 BC and C3 9F in
  // UTF-8, so the entry must come out under its proper name even below a folder which that code
  // page cannot spell.
  EXPECT_EQ(ReadContents(dest / "d" / fs::u8path("Gr\xC3\xBC\xC3\x9F" "e.txt")), "umlauts below");
  EXPECT_EQ(ReadContents(dest / "top.txt"), "at the top");
  EXPECT_TRUE(result.Skipped.empty());
  std::vector<std::string> beside;
  for (const auto& item : fs::directory_iterator(Root())) {
    if (item.path() != dest) beside.push_back(item.path().filename().u8string());
  }
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"package.exe", "tmp"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ExtractRunTest, testing::ValuesIn(kEngineModes), ModeName);

// The program's order of events for one packed entry: the name block's decryption (before
// the name is known), the name, the contents' decryption, the bar, the inflation from 0, the
// bar again, the file.
TEST(ExtractEventsTest, TheProgramsWayReportsInItsOrder) {
  // A plain TEST with its own fixture, since the order below belongs to one way of running and
  // would not fit each mode.
  ExtractionFixture fixture;
  PackageBuilder builder;
  builder.Add(Entry("C:\\a\\packed.txt", Text(300000), /*packed=*/true));
  RecordingObserver observer;
  fixture.Extract(builder, observer);
  // The whole trace is compared, so an extra, missing or moved event fails the test.
  EXPECT_EQ(observer.trace,
            (std::vector<std::string>{"decrypt", "named", "decrypt", "overall", "decompress",
                                      "overall", "written"}));
}

}  // namespace
}  // namespace sdf::test
