// The Windows entry of a tool: the command line in UTF-16 (wmain), taken into UTF-8 for the
// portable code, and the console's output switched to UTF-8, in which the tools write.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sdf::tools {

// argv[1..argc-1] in UTF-8; nothing when one is no valid UTF-16 (an unpaired surrogate).
std::optional<std::vector<std::string>> WideArguments(int argc, wchar_t** argv);

}  // namespace sdf::tools
