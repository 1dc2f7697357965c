// sdfx: reads the package inside a self-decrypting file without running it.
#include <iostream>

#include "common/memory.h"
#include "tools/sdfx/commands.h"

int main(int argc, char** argv) {
  sdf::tools::KeepFreedMemory();
  return sdf::tools::RunSdfx(argc, argv, std::cout, std::cerr);
}
