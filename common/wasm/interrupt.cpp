// No signals in the browser: the page ends a run by ending its worker.
#include "common/interrupt.h"

namespace sdf::tools {

void CatchInterrupts() {}

int InterruptSignal() { return 0; }

}  // namespace sdf::tools
