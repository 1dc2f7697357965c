// Interruptions of a tool that writes files: SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C,
// Ctrl+Break and the console's closing) only set a flag, which the writing tests before each
// block, so that the tool removes what it had begun and ends on its own. A second signal ends
// the process at once, as if none had been caught.
#pragma once

#include <string>

namespace sdf::tools {

// From here on the signals set the flag instead of ending the process.
void CatchInterrupts();
// The number of the signal that came (SIGINT 2, SIGTERM 15, SIGHUP 1), or 0.
int InterruptSignal();
// "SIGINT" for 2, and so on.
std::string SignalName(int signal);
// Raises EFailure Interrupted (its system code the signal's number) naming what once a signal
// came; nothing otherwise.
void StopIfInterrupted(const std::string& what);

}  // namespace sdf::tools
