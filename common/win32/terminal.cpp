#include "common/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <iostream>

namespace sdf::tools {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void UseBinaryOutput(std::FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

namespace {

// One line as typed, in UTF-8 as the POSIX terminal gives it: the console hands over UTF-16,
// so the console's code page plays no part. False when the input ends before anything came.
bool ReadConsoleLine(HANDLE input, std::string& line) {
  std::wstring typed;
  typed.reserve(1024);  // a password does not move, so the one buffer cleared below is all
  wchar_t chunk[128];
  bool ended = false;
  for (DWORD count = 0; !ended && ReadConsoleW(input, chunk, 128, &count, nullptr) && count > 0;) {
    for (DWORD i = 0; i < count && !ended; ++i) {
      if (chunk[i] == L'\n') ended = true;
      else if (chunk[i] != L'\r') typed += chunk[i];
    }
  }
  SecureZeroMemory(chunk, sizeof chunk);
  line.clear();
  const int size = typed.empty() ? 0
                                 : WideCharToMultiByte(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()),
                                                       nullptr, 0, nullptr, nullptr);
  if (size > 0) {
    line.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), line.data(), size,
                        nullptr, nullptr);
  }
  typed.resize(typed.capacity());
  SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
  return ended || !line.empty();
}

}  // namespace

bool ReadHiddenLine(const char* prompt, std::string& line) {
  std::cerr << prompt << std::flush;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (GetConsoleMode(input, &saved) == 0) return static_cast<bool>(std::getline(std::cin, line));
  SetConsoleMode(input, (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) &
                            ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  const bool ok = ReadConsoleLine(input, line);
  SetConsoleMode(input, saved);
  std::cerr << '\n';
  return ok;
}

}  // namespace sdf::tools
