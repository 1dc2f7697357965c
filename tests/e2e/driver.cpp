// A test driver for the end-to-end script: finds and inspects the windows of another program on
// the same Wine desktop and prints what it finds on stdout, one value per line. It gives no
// input of its own (xdotool types and clicks), except pressing a message box's button and
// posting a message, as another program (Task Manager, a logoff, Explorer) would, by command.
// Exit code 0: found, 1: not found or timed out, 2: usage.
//
// Texts on the command line may hold \xHH escapes, so that Windows-1252 bytes pass through any
// locale; texts printed are the windows' bytes as they are. A CAPTION of the form class:NAME
// names a top-level window by its class instead (the decryptor's caption changes in a run).
//
//   wait-window CAPTION SECONDS     a visible top-level window with this caption appears
//   wait-gone CAPTION SECONDS       no such window is left
//   window-rect CAPTION             outer rectangle: left top width height
//   client-rect CAPTION             client area on the screen: left top width height
//   box-text CAPTION                the static texts of a dialog (a message box), one per line
//   button-rect CAPTION TEXT        rectangle of the dialog's button with this text (no & marks)
//   press-button CAPTION TEXT       clicks that button
//   post CAPTION MESSAGE [WPARAM]   posts the message (a number) to the window
//   focused-class CAPTION           class of the focused control of the window's thread, and
//                                   its index among the window's controls of that class
//   control-text CAPTION CLASS N    text of the window's N-th control (from 0) of that class
//   control-utf8 CAPTION CLASS N    the same as the system holds it (in wide form), in UTF-8
//   paste-utf8 CAPTION CLASS N TEXT sets that control's whole text to TEXT, UTF-8 bytes as \xHH
//                                   escapes, as pasting it over the field would (xdotool's
//                                   typing reaches Wine only for characters of its keyboard map)
//   control-rect CAPTION CLASS N    its rectangle on the screen: left top width height
//   password-char CAPTION CLASS N   an edit's password character as a number (0: none)
//   visible CAPTION CLASS N         "1" when the control is visible, else "0"
//   list-count CAPTION N            the number of rows of the window's N-th list view
//   drop-files CAPTION PATH...      posts WM_DROPFILES with these paths, as Explorer's drop
//                                   does, the block written into the window's process
//   temp-folder                     the user's temporary folder
//   wait-pixel X Y RRGGBB SECONDS   the screen shows this colour at X, Y (for timings)
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Print(const std::string& line) {
  const std::string out = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()),
            &written, nullptr);
}

std::string Unescape(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'x' && std::isxdigit(static_cast<unsigned char>(p[2])) &&
        std::isxdigit(static_cast<unsigned char>(p[3]))) {
      out += static_cast<char>(std::strtol(std::string(p + 2, 2).c_str(), nullptr, 16));
      p += 3;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string TextOf(HWND window) {
  char buffer[4096];
  const LRESULT length =
      SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string Utf8TextOf(HWND window) {
  wchar_t buffer[4096];
  const LRESULT length = SendMessageW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                                      reinterpret_cast<LPARAM>(buffer));
  if (length <= 0) return {};
  char out[4 * 4096];
  const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), out,
                                       sizeof out, nullptr, nullptr);
  return std::string(out, size > 0 ? static_cast<std::size_t>(size) : 0);
}

std::string ClassOf(HWND window) {
  char buffer[256];
  const int length = GetClassNameA(window, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void PrintRect(const RECT& r) {
  char line[96];
  std::snprintf(line, sizeof line, "%ld %ld %ld %ld", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  Print(line);
}

// The window's outer rectangle on the screen.
void PrintRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  PrintRect(r);
}

// Several programs may show windows of one caption (the Wine desktop's own are hidden); the
// first visible one counts.
HWND FindTopLevel(const std::string& caption) {
  static const std::string kClassPrefix = "class:";
  struct Search {
    bool byClass;
    std::string name;
    HWND found;
  } search{caption.compare(0, kClassPrefix.size(), kClassPrefix) == 0, caption, nullptr};
  if (search.byClass) search.name.erase(0, kClassPrefix.size());
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!IsWindowVisible(window)) return TRUE;
        if ((s->byClass ? ClassOf(window) : TextOf(window)) != s->name) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}



// Every descendant, in the order EnumChildWindows gives: creation order for our window.
std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

std::vector<HWND> OfClass(HWND window, const std::string& className) {
  std::vector<HWND> matching;
  for (HWND child : Descendants(window)) {
    if (lstrcmpiA(ClassOf(child).c_str(), className.c_str()) == 0) matching.push_back(child);
  }
  return matching;
}

HWND Control(HWND window, const std::string& className, const char* index) {
  const std::vector<HWND> matching = OfClass(window, className);
  const std::size_t n = std::strtoul(index, nullptr, 10);
  return n < matching.size() ? matching[n] : nullptr;
}

bool WaitFor(const std::string& caption, const char* seconds, bool present) {
  const DWORD limit = GetTickCount() + static_cast<DWORD>(std::atof(seconds) * 1000);
  for (;;) {
    if ((FindTopLevel(caption) != nullptr) == present) return true;
    if (static_cast<LONG>(GetTickCount() - limit) > 0) return false;
    Sleep(50);
  }
}

std::string WithoutMnemonics(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '&') out += c;
  }
  return out;
}

HWND ButtonByText(HWND dialog, const std::string& text) {
  for (HWND button : OfClass(dialog, "Button")) {
    if (WithoutMnemonics(TextOf(button)) == text) return button;
  }
  return nullptr;
}

// The DROPFILES block Explorer hands a window: the header, then the wide paths, each ended by
// a null, and one more null. The handle is the block's address in the target process, where
// the receiver's DragQueryFile reads it.
int DropFiles(HWND window, const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) {
    const int length = MultiByteToWideChar(1252, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(1252, 0, path.c_str(), -1, wide.data(), length);
    names += wide;  // with its null
  }
  names += L'\0';
  struct Header {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
  } header{sizeof(Header), {10, 10}, FALSE, TRUE};
  std::string block(reinterpret_cast<const char*>(&header), sizeof header);
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));

  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return 1;
  void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  const bool written =
      remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  if (!written) return 1;
  return PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: driver COMMAND ARGUMENTS (see the source's header)\n");
  return 2;
}

int Run(const std::vector<std::string>& a) {
  if (a.empty()) return Usage();
  const std::string& command = a[0];
  if (command == "temp-folder" && a.size() == 1) {
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof path, path);
    if (length == 0 || length > MAX_PATH) return 1;
    Print(std::string(path, length));
    return 0;
  }
  if (command == "wait-pixel" && a.size() == 5) {
    const COLORREF want = std::strtoul(a[3].c_str(), nullptr, 16);
    const COLORREF bgr = RGB(GetBValue(want), GetGValue(want), GetRValue(want));
    const int x = std::atoi(a[1].c_str()), y = std::atoi(a[2].c_str());
    const DWORD limit = GetTickCount() + static_cast<DWORD>(std::atof(a[4].c_str()) * 1000);
    const HDC screen = GetDC(nullptr);
    bool seen = false;
    while (!(seen = GetPixel(screen, x, y) == bgr) && static_cast<LONG>(GetTickCount() - limit) < 0) {
      Sleep(1);
    }
    ReleaseDC(nullptr, screen);
    return seen ? 0 : 1;
  }
  if (a.size() < 2) return Usage();
  if (command == "wait-window" && a.size() == 3) return WaitFor(a[1], a[2].c_str(), true) ? 0 : 1;
  if (command == "wait-gone" && a.size() == 3) return WaitFor(a[1], a[2].c_str(), false) ? 0 : 1;

  const HWND window = FindTopLevel(a[1]);
  if (!window) return 1;
  if (command == "window-rect" && a.size() == 2) {
    PrintRect(window);
    return 0;
  }
  if (command == "client-rect" && a.size() == 2) {
    RECT r;
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    PrintRect(r);
    return 0;
  }
  if (command == "box-text" && a.size() == 2) {
    for (HWND child : OfClass(window, "Static")) {
      const std::string text = TextOf(child);
      if (!text.empty()) Print(text);
    }
    return 0;
  }
  if ((command == "button-rect" || command == "press-button") && a.size() == 3) {
    const HWND button = ButtonByText(window, a[2]);
    if (!button) return 1;
    if (command == "press-button") {
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    } else {
      PrintRect(button);
    }
    return 0;
  }
  if (command == "drop-files" && a.size() >= 3) return DropFiles(window, {a.begin() + 2, a.end()});
  if (command == "post" && (a.size() == 3 || a.size() == 4)) {
    const UINT message = static_cast<UINT>(std::strtoul(a[2].c_str(), nullptr, 0));
    const WPARAM wParam = a.size() == 4 ? std::strtoul(a[3].c_str(), nullptr, 0) : 0;
    return PostMessageA(window, message, wParam, 0) ? 0 : 1;
  }
  if (command == "focused-class" && a.size() == 2) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) {
      return 1;
    }
    const std::string className = ClassOf(info.hwndFocus);
    const std::vector<HWND> same = OfClass(window, className);
    std::size_t index = 0;
    while (index < same.size() && same[index] != info.hwndFocus) ++index;
    Print(className + " " + std::to_string(index));
    return 0;
  }
  if (command == "paste-utf8" && a.size() == 5) {
    const HWND control = Control(window, a[2], a[3].c_str());
    if (!control) return 1;
    wchar_t text[4096];
    const int length = MultiByteToWideChar(CP_UTF8, 0, a[4].c_str(), -1, text, 4096);
    if (length <= 0) return Usage();
    return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 0 : 1;
  }
  if (a.size() != 4) return Usage();
  const HWND control = Control(window, a[2], a[3].c_str());
  if (!control) return 1;
  if (command == "control-text") {
    Print(TextOf(control));
  } else if (command == "control-utf8") {
    Print(Utf8TextOf(control));
  } else if (command == "control-rect") {
    PrintRect(control);
  } else if (command == "password-char") {
    Print(std::to_string(SendMessageA(control, EM_GETPASSWORDCHAR, 0, 0)));
  } else if (command == "list-count") {
    Print(std::to_string(SendMessageA(control, 0x1004 /* LVM_GETITEMCOUNT */, 0, 0)));
  } else if (command == "visible") {
    Print(IsWindowVisible(control) ? "1" : "0");
  } else {
    return Usage();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Rectangles and pixels in the screen's own pixels, whatever the dpi of the prefix.
  SetProcessDPIAware();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Unescape(argv[i]));
  return Run(arguments);
}
