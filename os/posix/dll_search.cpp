// Shared objects are found by the dynamic linker's own rules, which never look in the folder of
// the data a program reads: nothing to restrict.
#include "os/system.h"

namespace os {

void RestrictDllSearch() {}

}  // namespace os
