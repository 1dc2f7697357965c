// sdfpack's entry on POSIX: the arguments are UTF-8 already.
#include "tools/sdfpack/pack_main.h"

int main(int argc, char** argv) {
  return sdf::tools::PackMain(std::vector<std::string>(argv + 1, argv + argc));
}
