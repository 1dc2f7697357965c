// e2e_console.exe: runs a console tool on a console of its own, shared with the tool, and acts
// on that console as a user at it would: types a line into its input, or sends Ctrl+C,
// Ctrl+Break or the console's closing once the tool has begun writing. Ends with the tool's
// exit code; the tool's output goes to a file.
//
//   e2e_console [--cp N] [--type TEXT]... [--event c|break|close --watch FOLDER]
//               --log FILE -- PROGRAM [ARGUMENT...]
//
// --cp sets the console's input and output code page; each --type writes TEXT and Enter into
// the console's input as key events, before the tool starts; --event waits until a file over 1 MiB stands in
// FOLDER (or below it), then sends the event. Exit 200 and a line on stderr when the helper
// itself fails, 201 when the system refuses the event (the tool is then ended).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The helper outlives the events it sends. Not SetConsoleCtrlHandler(nullptr, TRUE): the tool
// would inherit that and ignore Ctrl+C as well.
BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

int Fail(const char* what) {
  std::fprintf(stderr, "e2e_console: %s (error %lu)\n", what, GetLastError());
  return 200;
}

std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') quoted += L'\\';
    quoted += c;
  }
  return quoted + L"\"";
}

// Whether a file over minimum bytes stands in folder or below it.
bool LargeFileIn(const std::wstring& folder, LONGLONG minimum) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool large = false;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      large = LargeFileIn(folder + L"\\" + name, minimum);
    } else {
      large = (static_cast<LONGLONG>(found.nFileSizeHigh) << 32 | found.nFileSizeLow) > minimum;
    }
  } while (!large && FindNextFileW(search, &found));
  FindClose(search);
  return large;
}

INPUT_RECORD Key(wchar_t c, WORD virtualKey, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = c;
  return record;
}

bool TypeLine(HANDLE input, const std::wstring& text) {
  std::vector<INPUT_RECORD> keys;
  for (wchar_t c : text) {
    keys.push_back(Key(c, 0, true));
    keys.push_back(Key(c, 0, false));
  }
  keys.push_back(Key(L'\r', VK_RETURN, true));
  keys.push_back(Key(L'\r', VK_RETURN, false));
  DWORD written = 0;
  return WriteConsoleInputW(input, keys.data(), static_cast<DWORD>(keys.size()), &written) &&
         written == keys.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  UINT codePage = 0;
  std::vector<std::wstring> typed;
  std::wstring event, watch, log;
  int at = 1;
  for (; at < argc && std::wcscmp(argv[at], L"--") != 0; ++at) {
    const std::wstring option = argv[at];
    if (at + 1 >= argc) return Fail("an option lacks its value");
    const std::wstring value = argv[++at];
    if (option == L"--cp") codePage = static_cast<UINT>(std::wcstoul(value.c_str(), nullptr, 10));
    else if (option == L"--type") typed.push_back(value);
    else if (option == L"--event") event = value;
    else if (option == L"--watch") watch = value;
    else if (option == L"--log") log = value;
    else return Fail("unknown option");
  }
  if (at + 1 >= argc || log.empty()) return Fail("usage: e2e_console [OPTIONS] --log FILE -- PROGRAM");
  std::wstring command;
  for (int i = at + 1; i < argc; ++i) command += (command.empty() ? L"" : L" ") + Quoted(argv[i]);

  // A console of its own, which the tool inherits; Ctrl+C is the tool's to answer, not ours.
  FreeConsole();
  if (!AllocConsole()) return Fail("AllocConsole");
  SetConsoleCtrlHandler(&KeepRunning, TRUE);
  if (codePage != 0 && (!SetConsoleCP(codePage) || !SetConsoleOutputCP(codePage))) {
    return Fail("SetConsoleCP");
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE output = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) return Fail("CreateFile");
  for (const std::wstring& line : typed) {
    if (!TypeLine(input, line)) return Fail("WriteConsoleInputW");
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return Fail("CreateProcessW");
  }
  CloseHandle(output);

  if (!event.empty()) {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!LargeFileIn(watch, 1 << 20) && GetTickCount64() < deadline &&
           WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
    }
    bool sent = false;
    if (event == L"c") {
      sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    } else if (event == L"break") {
      sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
    } else if (event == L"close") {
      HWND window = GetConsoleWindow();
      sent = window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (!sent) {
      Fail("the event could not be sent");
      TerminateProcess(process.hProcess, 201);
      return 201;
    }
  }
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 202);
    return Fail("the tool did not end");
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
