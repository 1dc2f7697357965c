// The few terminal facilities the tools need; one implementation per platform.
#pragma once

#include <cstdio>
#include <string>

namespace sdf::tools {

bool IsTerminal(std::FILE* stream);

// Bytes written to stream go out as they are (Windows translates line ends otherwise).
void UseBinaryOutput(std::FILE* stream);

// Shows prompt on stderr and reads one line from the terminal without echo. False at the end
// of input.
bool ReadHiddenLine(const char* prompt, std::string& line);

}  // namespace sdf::tools
