// Boxes, beeps, the folder dialog, and placing the top-level window.
#include "toolkit/win32/backend.h"

#include <objbase.h>
#include <shlobj.h>

#include <memory>

#include "toolkit/placement.h"

namespace tk::win32 {
namespace {

// Measures the window as it stands, so its size must be final by now. On a screen 1920 wide, a
// window of 800 starts at 560; on one 1000 wide, a window of 1101 starts at -51 and hangs over
// both edges.
void CentreOnScreen(HWND hwnd) {
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  const int left = CentredStart(GetSystemMetrics(SM_CXSCREEN), outer.right - outer.left);
  const int top = CentredStart(GetSystemMetrics(SM_CYSCREEN), outer.bottom - outer.top);
  SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog's window exists only while SHBrowseForFolderW runs, so it is placed from this
// callback, once the dialog reports that it is set up.
int CALLBACK CentreWhenShown(HWND dialog, UINT message, LPARAM, LPARAM) {
  if (message == BFFM_INITIALIZED) CentreOnScreen(dialog);
  return 0;
}

// The shell's folder dialog needs COM on this thread for as long as it is open.
class ComScope {
 public:
  // A thread already initialised in this mode also reports success and needs its own
  // CoUninitialize; a failed call must not be balanced by one.
  ComScope()
      : initialised_(SUCCEEDED(
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

struct ItemListFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

}  // namespace

int Win32Toolkit::MessageBox(ControlId owner, const std::string& caption,
                             const std::string& text, unsigned flags) {
  // The box's result is taken before this goes out of scope; only then is a window destroyed whose
  // close came due meanwhile.
  const ModalLoop modal(*this);
  return MessageBoxA(Handle(owner), text.c_str(), caption.c_str(), flags);
}

void Win32Toolkit::Beep(unsigned type) { MessageBeep(type); }

std::optional<std::string> Win32Toolkit::BrowseFolder(ControlId owner, const std::string& title) {
  // Declared first to be destroyed last: the item list is freed and the nesting ended while COM is
  // still up.
  ComScope com;
  wchar_t wideTitle[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, title.c_str(), -1, wideTitle, MAX_PATH);
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW browse{};
  browse.hwndOwner = Handle(owner);
  browse.pszDisplayName = displayName;
  browse.lpszTitle = wideTitle;
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = CentreWhenShown;
  const ModalLoop modal(*this);
  const std::unique_ptr<ITEMIDLIST, ItemListFree> chosen(SHBrowseForFolderW(&browse));
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
  // In the path fields' spelling, which holds folders the code page cannot name.
  char bytes[4 * MAX_PATH];
  // With paths_.Program set, the path goes to it as UTF-8 and it fills in the result; if it
  // refuses, the caller gets nothing, as after a cancel. Without it, the code page's bytes are the
  // result.
  const UINT codePage = paths_.Program ? CP_UTF8 : CP_ACP;
  if (WideCharToMultiByte(codePage, 0, path, -1, bytes, sizeof bytes, nullptr, nullptr) <= 0) {
    return std::nullopt;
  }
  std::string folder = bytes;
  if (paths_.Program && !paths_.Program(bytes, folder)) return std::nullopt;
  return folder;
}

void Win32Toolkit::CenterOnScreen(ControlId window) {
  if (HWND hwnd = Handle(window)) CentreOnScreen(hwnd);
}

void Win32Toolkit::ShowMinimizedNoActivate(ControlId window) {
  if (HWND hwnd = Handle(window)) ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
}

}  // namespace tk::win32
