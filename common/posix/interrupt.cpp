#include "common/interrupt.h"

#include <signal.h>

#include <atomic>

namespace sdf::tools {
namespace {

// The tools' one global: stored by the signal handler, read on the run's threads, workers
// included. A lock-free atomic is what a handler may touch and what threads may share.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal) {
  int none = 0;
  if (!caught.compare_exchange_strong(none, signal)) {
    // The second one: the user wants out now.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // Calls interrupted by the signal go on: the flag is tested between blocks.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return caught; }

}  // namespace sdf::tools
