#include "common/interrupt.h"

#include <windows.h>

#include <atomic>

namespace sdf::tools {
namespace {

// The tools' one global: set on the console's handler thread, read on the run's threads.
std::atomic<int> caught{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  // Ctrl+C and Ctrl+Break count as SIGINT, the console's closing, a logoff or a shutdown as
  // SIGHUP; the numbers are the POSIX ones, so the exit codes are the same.
  const bool keyed = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (keyed) {
    int none = 0;
    // The second one: the default handler ends the process.
    if (!caught.compare_exchange_strong(none, 2)) return FALSE;
  } else {
    caught = 1;
  }
  // For the console's closing, a logoff or a shutdown, Windows ends the process as soon as
  // this returns (or after a few seconds): waiting here leaves the run that time to remove its
  // file and end on its own, which ends this thread too.
  if (!keyed) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void CatchInterrupts() { SetConsoleCtrlHandler(&OnConsoleEvent, TRUE); }

int InterruptSignal() { return caught; }

}  // namespace sdf::tools
