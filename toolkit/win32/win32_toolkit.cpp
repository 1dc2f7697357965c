#include "toolkit/win32/win32_toolkit.h"

#include "toolkit/win32/backend.h"

namespace tk {

std::unique_ptr<Toolkit> CreateWin32Toolkit(HINSTANCE instance, PathSpelling paths) {
  return std::make_unique<win32::Win32Toolkit>(instance, paths);
}

namespace win32 {
namespace {

struct WindowClass {
  const char* name;
  UINT style;
  LPCSTR cursor;
};

// The panel and the picture box paint relative to their size, the strip centres its text:
// a new size repaints them whole.
const WindowClass kClasses[] = {
    {kWindowClass, 0, IDC_ARROW},
    {kPanelClass, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
    {kLinkStripClass, CS_HREDRAW, IDC_HAND},
    {kPaintBoxClass, CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
};

void RegisterClasses(HINSTANCE instance) {
  for (const WindowClass& entry : kClasses) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = entry.style;
    wc.lpfnWndProc = ControlWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, entry.cursor);
    // The program's icon resource 1, where it has one, for the title bar and the taskbar.
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    wc.lpszClassName = entry.name;
    RegisterClassExA(&wc);
  }
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance, PathSpelling paths)
    : instance_(instance ? instance : GetModuleHandleA(nullptr)), paths_(paths) {
  INITCOMMONCONTROLSEX common{sizeof common, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);

  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof guiFont_, &guiFont_);
  systemDpi_ = SystemDpi();
  UseDpi(systemDpi_);

  // From the system folder only: the program usually runs from a download folder, where a
  // planted DLL of the same name must not be picked up.
  HMODULE module = LoadLibraryExA("riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  richEditClass_ = "RichEdit20A";
  if (!module) {
    module = LoadLibraryExA("riched32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    richEditClass_ = "RICHEDIT";
  }
  richEdit_.reset(module);

  RegisterClasses(instance_);
}

Win32Toolkit::~Win32Toolkit() {
  // The owner of the handlers is going away: destruction now calls back into nothing and
  // leaves no quit message behind.
  for (Control& control : controls_) control.On = Handlers{};
  closingDown_ = true;
  for (Control& control : controls_) {
    if (control.hwnd && control.Options.Kind == ControlKind::Window) DestroyWindow(control.hwnd);
  }
  for (const WindowClass& entry : kClasses) UnregisterClassA(entry.name, instance_);
}

Control* Win32Toolkit::Find(ControlId id) const {
  // The tree hands out its nodes const to a const query; the controls behind are ours to use.
  Control* control = const_cast<Control*>(controls_.Find(id));
  return control && control->hwnd ? control : nullptr;
}

HWND Win32Toolkit::Handle(ControlId id) const {
  const Control* control = Find(id);
  return control ? control->hwnd : nullptr;
}

Control* Win32Toolkit::FromHandle(HWND hwnd) const {
  if (!hwnd) return nullptr;
  // Children carry their id; a window's id field is not ours, so compare the handle too.
  if (Control* control = Find(GetDlgCtrlID(hwnd)); control && control->hwnd == hwnd) return control;
  for (ControlId id = 1; id <= controls_.Count(); ++id) {
    if (Control* control = Find(id); control && control->hwnd == hwnd) return control;
  }
  return nullptr;
}

HFONT Win32Toolkit::FontOf(const Control& control) const {
  return control.Bold ? boldFont_.get() : font_.get();
}

void Win32Toolkit::UseDpi(int dpi) {
  if (dpi == dpi_) return;
  dpi_ = dpi;
  // Both fonts derive from the system's GUI font, so the bold one matches it in face and size.
  LOGFONTA face = guiFont_;
  face.lfHeight = MulDiv(guiFont_.lfHeight, dpi, systemDpi_);
  font_.reset(CreateFontIndirectA(&face));
  face.lfWeight = FW_BOLD;
  boldFont_.reset(CreateFontIndirectA(&face));
}

void Win32Toolkit::ApplyFont(Control& control) {
  SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control)), TRUE);
}

}  // namespace win32
}  // namespace tk
