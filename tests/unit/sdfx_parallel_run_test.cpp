// sdfx's run on workers when something other than an entry fails: the run may not end while
// a job that holds it still runs or waits.
#include <gtest/gtest.h>

#include <exception>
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

}  // namespace
}  // namespace sdf::test
