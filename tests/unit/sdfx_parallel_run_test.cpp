// sdfx's run on workers when something other than an entry fails: the run may not end while
// a job that holds it still runs or waits.
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/builder_entry.h"
#include "tests/support/extraction_fixture.h"
#include "tools/common/ordered_jobs.h"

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

// sdfx's first pass decrypts every name once; the run writes under those names and decrypts
// none again, on workers and on the caller's thread, small entries and one past the limit.
// Names that differ from what the blocks decrypt to show which the run used.
TEST(ParallelRunTest, TheRunWritesUnderTheNamesOfTheFirstPass) {
  PackageBuilder builder;
  builder.Add(Entry("C:\\small.txt", "small"));
  builder.Add(Entry("C:\\large.bin", std::string(ParallelEntryLimit + 16, 'L')));
  builder.Add(Entry("C:\\sub\\last.txt", "last", /*packed=*/true));
  const std::vector<std::string> firstPass = {"C:\\one.txt", "C:\\two.bin", "C:\\sub\\three.txt"};
  for (const int threads : {0, 2}) {
    ExtractionFixture fixture;
    RecordingObserver observer;
    std::optional<TOrderedJobs> workers;
    if (threads > 0) workers.emplace(threads, 64 << 20, 64);
    fixture.Extract(builder, observer, {}, {}, workers ? &*workers : nullptr, &firstPass);
    EXPECT_EQ(TreeOf(fixture.Dest()),
              (std::vector<std::string>{"one.txt", "sub", "sub/three.txt", "two.bin"}))
        << threads;
    EXPECT_EQ(ReadContents(fixture.Dest() / "sub" / "three.txt"), "last") << threads;
    EXPECT_EQ(fs::file_size(fixture.Dest() / "two.bin"), ParallelEntryLimit + 16u) << threads;

    // A body that holds more entries than the first pass saw changed in between.
    const std::vector<std::string> shorter(firstPass.begin(), firstPass.begin() + 2);
    ExtractionFixture again;
    EXPECT_EQ(FailureOf([&] {
                again.Extract(builder, observer, {}, {}, workers ? &*workers : nullptr, &shorter);
              }),
              "damaged")
        << threads;
  }
}

}  // namespace
}  // namespace sdf::test
