// sdfpack as a whole: the arguments (UTF-8, without the program name) in, the exit code out;
// messages on stderr, --help and --version on stdout. The platforms' entry points call it.
#pragma once

#include <string>
#include <vector>

namespace sdf::tools {

int PackMain(const std::vector<std::string>& args);

}  // namespace sdf::tools
