// No terminal in the browser: the page asks for everything itself.
#include "common/terminal.h"

namespace sdf::tools {

bool IsTerminal(std::FILE*) { return false; }

void UseBinaryOutput(std::FILE*) {}

bool ReadHiddenLine(const char*, std::string&) { return false; }

}  // namespace sdf::tools
