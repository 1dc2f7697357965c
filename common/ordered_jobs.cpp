/*
 * Runs jobs on worker threads and hands their outcomes back in the order of submission. Each entry
 * is put in two queues: workers take it from waiting_, while order_ keeps it until TakeOldest
 * collects the outcome. One mutex guards the queues and counters, and one condition variable
 * serves submitters, workers and takers alike, so changes are announced with notify_all.
 */
#include "common/ordered_jobs.h"

#include <utility>

namespace sdf {

TOrderedJobs::TOrderedJobs(int threads, std::int64_t weightBudget, int countBudget)
    : weightBudget_(weightBudget), countBudget_(countBudget) {
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TOrderedJobs::~TOrderedJobs() {
  Abandon();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Joining happens without the mutex, which each worker needs in order to see stopping_ and
  // return.
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TOrderedJobs::Submit(std::function<void()> job, std::int64_t weight) {
  auto entry = std::make_shared<Entry>();
  entry->Work = std::move(job);
  entry->Weight = weight;
  std::unique_lock<std::mutex> lock(mutex_);
  // With a budget of 100 and 60 in flight, a job of 50 waits until enough has finished; a job of
  // 150 starts once the count is 0, or it would wait forever.
  changed_.wait(lock, [&] {
    return countInFlight_ == 0 ||
           (countInFlight_ < countBudget_ && weightInFlight_ + weight <= weightBudget_);
  });
  weightInFlight_ += weight;
  ++countInFlight_;
  order_.push_back(entry);
  waiting_.push_back(std::move(entry));
  lock.unlock();
  changed_.notify_all();
}

bool TOrderedJobs::TakeOldest(bool wait, std::exception_ptr& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (order_.empty()) return false;
  const std::shared_ptr<Entry> oldest = order_.front();
  if (!oldest->Done) {
    if (!wait) return false;
    changed_.wait(lock, [&] { return oldest->Done; });
  }
  order_.pop_front();
  error = oldest->Error;
  return true;
}

void TOrderedJobs::Abandon() {
  std::deque<std::shared_ptr<Entry>> dropped;
  std::unique_lock<std::mutex> lock(mutex_);
  for (const auto& entry : waiting_) Release(*entry);
  dropped.swap(waiting_);
  // Running jobs cannot be stopped, only awaited; their workers need the mutex to report, and the
  // wait releases it.
  changed_.wait(lock, [&] { return running_ == 0; });
  order_.clear();
  lock.unlock();
  changed_.notify_all();
  // dropped goes here, outside the lock: what its jobs held is released by this thread.
}

// The caller must hold mutex_. Called when a job finishes or is dropped, not when its outcome is
// taken, so outcomes not yet taken use no budget.
void TOrderedJobs::Release(const Entry& entry) {
  weightInFlight_ -= entry.Weight;
  --countInFlight_;
}

void TOrderedJobs::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, nothing left to start
    const std::shared_ptr<Entry> entry = waiting_.front();
    waiting_.pop_front();
    ++running_;
    lock.unlock();
    std::exception_ptr error;
    // An exception leaving a thread's function would end the process, so it is stored for
    // TakeOldest to hand over.
    try {
      entry->Work();
    } catch (...) {
      error = std::current_exception();
    }
    entry->Work = nullptr;  // what the job held (its file, its bytes) goes now, on this thread
    lock.lock();
    entry->Done = true;
    entry->Error = error;
    Release(*entry);
    --running_;
    changed_.notify_all();
  }
}

}  // namespace sdf
