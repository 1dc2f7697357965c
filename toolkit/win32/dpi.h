// Dots per inch on every Windows the program runs on: the per-monitor functions where user32
// has them (Windows 10 1607 and later), else the system's one setting. The layout is given in
// pixels at 96 dpi; ScaleToDpi turns such a length into pixels at a dpi.
#pragma once

#include "toolkit/win32/windows_api.h"

namespace tk::win32 {

constexpr int kLayoutDpi = 96;

inline int ScaleToDpi(int length, int dpi) { return MulDiv(length, dpi, kLayoutDpi); }

int SystemDpi();
int WindowDpi(HWND window);  // the dpi of the monitor the window is on, as Windows tells it

// What a frame of this style adds around a client area at dpi: negative left and top, positive
// right and bottom, as AdjustWindowRectEx gives them.
RECT FrameAtDpi(DWORD style, DWORD exStyle, int dpi);

}  // namespace tk::win32
