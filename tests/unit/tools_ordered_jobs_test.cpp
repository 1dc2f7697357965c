// The tools' workers: jobs run at once on every thread, outcomes come back in the order the
// jobs were given whatever order they finish in, the budgets hold, and abandoned jobs never
// start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/ordered_jobs.h"

namespace sdf {
namespace {

TEST(OrderedJobsTest, OutcomesComeBackInTheOrderGivenWithWhatEachRaised) {
  TOrderedJobs jobs(4, 1 << 20, 64);
  std::atomic<bool> lastDone{false};
  // The first job finishes only after the last one has, and the sixth raises.
  jobs.Submit([&] { while (!lastDone) std::this_thread::yield(); }, 1);
  for (int i = 1; i < 10; ++i) {
    jobs.Submit([i] { if (i == 5) throw std::runtime_error("job 5"); }, 1);
  }
  jobs.Submit([&] { lastDone = true; }, 1);
  for (int i = 0; i <= 10; ++i) {
    std::exception_ptr error;
    ASSERT_TRUE(jobs.TakeOldest(true, error)) << i;
    EXPECT_EQ(error != nullptr, i == 5) << i;
  }
  std::exception_ptr error;
  EXPECT_FALSE(jobs.TakeOldest(true, error));
}

TEST(OrderedJobsTest, AsManyJobsRunAtOnceAsThereAreThreads) {
  // Each job waits until all have started: on fewer threads than jobs none would get there.
  constexpr int kThreads = 4;
  TOrderedJobs jobs(kThreads, 1 << 20, 64);
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  std::atomic<int> metAll{0};
  for (int i = 0; i < kThreads; ++i) {
    jobs.Submit(
        [&] {
          std::unique_lock<std::mutex> lock(mutex);
          ++started;
          changed.notify_all();
          // Bounded, so that jobs run one after another fail the test instead of hanging it.
          if (changed.wait_for(lock, std::chrono::seconds(60), [&] { return started == kThreads; })) {
            ++metAll;
          }
        },
        1);
  }
  std::exception_ptr error;
  while (jobs.TakeOldest(true, error)) EXPECT_FALSE(error);
  EXPECT_EQ(metAll, kThreads);
}

TEST(OrderedJobsTest, TheWeightAndNumberInFlightStayWithinTheBudgets) {
  struct Case {
    int weight;
    int countBudget;
    int mostAtOnce;
  } cases[] = {{6, 8, 1},     // two would pass the weight budget of 10
               {20, 8, 1},    // heavier than the whole budget: alone
               {1, 3, 3}};    // the number budget binds
  for (const Case& c : cases) {
    TOrderedJobs jobs(4, 10, c.countBudget);
    std::atomic<int> running{0}, most{0};
    for (int i = 0; i < 12; ++i) {
      jobs.Submit(
          [&] {
            const int now = ++running;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
          },
          c.weight);
    }
    std::exception_ptr error;
    while (jobs.TakeOldest(true, error)) {
    }
    EXPECT_LE(most, c.mostAtOnce) << c.weight;
  }
}

TEST(OrderedJobsTest, AbandonedJobsNeverStartAndTheirOutcomesAreGone) {
  TOrderedJobs jobs(1, 1 << 20, 64);
  std::atomic<int> started{0};
  jobs.Submit([&] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, 1);
  for (int i = 0; i < 5; ++i) jobs.Submit([&] { ++started; }, 1);
  jobs.Abandon();
  EXPECT_EQ(started, 0);
  std::exception_ptr error;
  EXPECT_FALSE(jobs.TakeOldest(false, error));
  // Still usable afterwards.
  jobs.Submit([&] { ++started; }, 1);
  EXPECT_TRUE(jobs.TakeOldest(true, error));
  EXPECT_EQ(started, 1);
}

}  // namespace
}  // namespace sdf
