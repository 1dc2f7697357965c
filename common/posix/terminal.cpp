/*
 * Asks the terminal for a line without showing what is typed, restoring its settings afterwards.
 */
#include "common/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace sdf::tools {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// POSIX streams do not translate line ends, so there is nothing to switch.
void UseBinaryOutput(std::FILE*) {}

bool ReadHiddenLine(const char* prompt, std::string& line) {
  std::cerr << prompt << std::flush;
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // Still echoes the Enter key's line break, so later output starts on a new line.
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);  // keeps what was typed ahead
  }
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return ok;
}

}  // namespace sdf::tools
