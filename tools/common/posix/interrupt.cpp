#include "tools/common/interrupt.h"

#include <signal.h>

namespace sdf::tools {
namespace {

// The tools' one global: all a signal handler may safely touch.
volatile sig_atomic_t caught = 0;

void OnSignal(int signal) {
  if (caught != 0) {
    // The second one: the user wants out now.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  caught = signal;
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
