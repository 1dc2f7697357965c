#include "toolkit/win32/dpi.h"

namespace tk::win32 {
namespace {

// A user32 function that older Windows lack, looked up by name.
template <class Function>
Function User32(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kLayoutDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

int WindowDpi(HWND window) {
  static const auto forWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const int dpi = forWindow ? static_cast<int>(forWindow(window)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

RECT FrameAtDpi(DWORD style, DWORD exStyle, int dpi) {
  static const auto forDpi =
      User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{};
  if (forDpi && forDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi))) return frame;
  // Only the system's frame is known: at another dpi it is taken to scale with it.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int system = SystemDpi();
  if (dpi != system) {
    frame = {MulDiv(frame.left, dpi, system), MulDiv(frame.top, dpi, system),
             MulDiv(frame.right, dpi, system), MulDiv(frame.bottom, dpi, system)};
  }
  return frame;
}

}  // namespace tk::win32
