#include "tools/common/interrupt.h"

#include <windows.h>

#include <csignal>

namespace sdf::tools {
namespace {

// The tools' one global: set by the console's handler thread, read by the writing.
volatile std::sig_atomic_t caught = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  // Ctrl+C and Ctrl+Break count as SIGINT, the console's closing, a logoff or a shutdown as
  // SIGHUP; the numbers are the POSIX ones, so the exit codes are the same.
  const std::sig_atomic_t signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 2 : 1;
  if (caught != 0) return FALSE;  // the second one: the default handler ends the process
  caught = signal;
  return TRUE;
}

}  // namespace

void CatchInterrupts() { SetConsoleCtrlHandler(&OnConsoleEvent, TRUE); }

int InterruptSignal() { return caught; }

}  // namespace sdf::tools
