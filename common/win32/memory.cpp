#include "common/memory.h"

namespace sdf::tools {

// The process heap keeps freed blocks and decommits them lazily.
void KeepFreedMemory() {}

}  // namespace sdf::tools
