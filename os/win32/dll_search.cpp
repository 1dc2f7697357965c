// The DLL search of the program: the system folder only. Delay-loaded DLLs and every later
// LoadLibrary without a path follow it.
#include <windows.h>

#include "os/system.h"

namespace os {

void RestrictDllSearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace os
