/*
 * Makes glibc keep up to 32 MiB free at the heap's top.
 */
#include "common/memory.h"

#include <malloc.h>

namespace sdf::tools {

void KeepFreedMemory() { mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024); }

}  // namespace sdf::tools
