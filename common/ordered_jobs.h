// Worker threads for the tools (sdfx's extraction run, sdfpack's compression): they run jobs and
// hand the outcomes back in the order the jobs were given, so that the run reports what a run
// on one thread would. The jobs given but not finished stay within a budget of weight (the
// bytes they hold) and of number (the files they hold open): Submit waits while a new job
// would pass either; one heavier than the whole budget waits until nothing else is in flight.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sdf {

class TOrderedJobs {
 public:
  TOrderedJobs(int threads, std::int64_t weightBudget, int countBudget);
  ~TOrderedJobs();  // as Abandon, then the threads end
  TOrderedJobs(const TOrderedJobs&) = delete;
  TOrderedJobs& operator=(const TOrderedJobs&) = delete;

  // weight: the bytes the job holds. What the job raises is kept as its outcome.
  void Submit(std::function<void()> job, std::int64_t weight);
  // The oldest outcome not yet taken (error: what the job raised, or nullptr); false when
  // none is left, or with wait false when the oldest job has not finished.
  bool TakeOldest(bool wait, std::exception_ptr& error);
  // Drops the jobs not yet started, waits for the running ones, forgets every outcome.
  void Abandon();

 private:
  struct Entry {
    std::function<void()> Work;
    std::int64_t Weight = 0;
    bool Done = false;
    std::exception_ptr Error;
  };

  void Work();
  void Release(const Entry& entry);

  const std::int64_t weightBudget_;
  const int countBudget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Entry>> order_;    // every job not yet taken, oldest first
  std::deque<std::shared_ptr<Entry>> waiting_;  // those not yet started
  std::int64_t weightInFlight_ = 0;
  int countInFlight_ = 0;  // given and neither finished nor dropped
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace sdf
