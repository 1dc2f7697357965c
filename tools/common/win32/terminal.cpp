/*
 * Handles the console for the tools: terminal test, untranslated output and input without echo.
 * Prompts go to stderr, apart from redirected output.
 */
#include "tools/common/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <iostream>

namespace sdf::tools {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void UseBinaryOutput(std::FILE* stream) {
  // Text already buffered must leave under the old mode.
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

bool ReadHiddenLine(const char* prompt, std::string& line) {
  std::cerr << prompt << std::flush;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  // Fails for a pipe or file, which is then read without touching any mode.
  const bool console = GetConsoleMode(input, &saved) != 0;
  if (console) SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (console) {
    SetConsoleMode(input, saved);
    // The user's Enter was not echoed either.
    std::cerr << '\n';
  }
  return ok;
}

}  // namespace sdf::tools
