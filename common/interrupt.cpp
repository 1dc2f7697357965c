/*
 * Turns a caught signal's number into a name or an exception, for code that polls between steps.
 */
#include "common/interrupt.h"

#include "package/failure.h"

namespace sdf::tools {

std::string SignalName(int signal) {
  switch (signal) {
    case 1:
      return "SIGHUP";
    case 2:
      return "SIGINT";
    case 15:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal);
  }
}

void StopIfInterrupted(const std::string& what) {
  // ExitCodeOf later reads the signal back from the failure's system code.
  if (const int signal = InterruptSignal()) throw EFailure(FailureKind::Interrupted, what, signal);
}

}  // namespace sdf::tools
