// sdfx's run: it writes the entries its first pass kept, reading only their contents; on
// workers, when something other than an entry fails, it may not end while a job that holds it
// still runs or waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/ordered_jobs.h"
#include "tests/support/builder_entry.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

// The terminal gone, say: every report of a name fails.
class FailingObserver : public RecordingObserver {
 public:
  void EntryNamed(const std::string&) override { throw std::runtime_error("cannot report"); }
};

TEST(ParallelRunTest, AFailureOutsideTheEntriesStopsTheJobsAndLeavesNoFile) {
  PackageBuilder builder;
  for (int i = 0; i < 24; ++i) {
    builder.Add(Entry("C:\\file" + std::to_string(i) + ".bin", std::string(200000, 'a' + i % 26)));
  }
  ExtractionFixture fixture;
  FailingObserver observer;
  // The workers outlive the run, as sdfx's do; the budget lets many jobs wait at once.
  TOrderedJobs workers(2, 64 << 20, 64);
  EXPECT_THROW(fixture.Extract(builder, observer, {}, {}, &workers), std::runtime_error);

  // A job left behind would run on the run's freed state, and its outcome would wait here.
  std::exception_ptr outcome;
  EXPECT_FALSE(workers.TakeOldest(true, outcome)) << "a job outlived the run";
  EXPECT_EQ(TreeOf(fixture.Dest()), std::vector<std::string>{});
}

// sdfx's first pass walks the headers and decrypts every name once; the run reads only the
// contents where it found them, on workers and on the caller's thread, small entries and one past
// the limit. The run reads a copy of the package in which everything but the contents is
// garbled, and is given names that differ from what the blocks decrypt to: it writes under those.
TEST(ParallelRunTest, TheRunReadsOnlyTheContentsTheFirstPassFound) {
  PackageBuilder builder;
  builder.Add(Entry("C:\\small.txt", "small"));
  builder.Add(Entry("C:\\large.bin", std::string(ParallelEntryLimit + 16, 'L')));
  builder.Add(Entry("C:\\sub\\last.txt", "last", /*packed=*/true));
  PackageLayout layout;
  const std::string file = builder.Build(&layout);
  std::string garbled = file;
  PatchLe32(garbled, layout.BodyAt, -1);
  PatchLe32(garbled, layout.BodySizeAt, -1);
  for (const EntryLayout& entry : layout.Entries) {
    std::fill(garbled.begin() + entry.HeaderAt, garbled.begin() + entry.ContentsAt, '\xFF');
  }
  for (const int threads : {0, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " workers");
    ExtractionFixture fixture;
    const fs::path soundCopy = fixture.Root() / "sound.exe";
    WriteContents(soundCopy, file);
    TFileStream sound(ProgramPathOf(soundCopy), os::AccessRead | os::ShareDenyNone);
    TBodyReader body(sound, ExtractionFixture::Unlocked(sound, layout, builder.Password)
                                .BodySizePosition);
    std::vector<TWalkedEntry> entries = WalkBody(body, MakeAesKey(builder.Password));
    ASSERT_EQ(entries.size(), 3u);
    entries[0].Name = "C:\\one.txt";
    entries[1].Name = "C:\\two.bin";
    entries[2].Name = "C:\\sub\\three.txt";
    WriteContents(fixture.PackagePath(), garbled);
    TFileStream package(ProgramPathOf(fixture.PackagePath()), os::AccessRead | os::ShareDenyNone);
    std::optional<TOrderedJobs> workers;
    if (threads > 0) workers.emplace(threads, 64 << 20, 64);
    const auto run = [&](const std::vector<TWalkedEntry>& kept, const fs::path& dest) {
      RecordingObserver observer;
      ExtractAllWithWorkers(package, body, kept, MakeAesKey(builder.Password),
                            ProgramPathOf(dest), observer, {}, workers ? &*workers : nullptr);
    };
    run(entries, fixture.Dest());
    EXPECT_EQ(TreeOf(fixture.Dest()),
              (std::vector<std::string>{"one.txt", "sub", "sub/three.txt", "two.bin"}));
    EXPECT_EQ(ReadContents(fixture.Dest() / "one.txt"), "small");
    EXPECT_EQ(ReadContents(fixture.Dest() / "sub" / "three.txt"), "last");
    EXPECT_EQ(ReadContents(fixture.Dest() / "two.bin"), std::string(ParallelEntryLimit + 16, 'L'));

    // A body that holds more entries than the first pass kept changed in between.
    EXPECT_EQ(FailureOf([&] { run({entries[0], entries[1]}, fixture.Root() / "again"); }),
              "damaged");
  }
}

}  // namespace
}  // namespace sdf::test
