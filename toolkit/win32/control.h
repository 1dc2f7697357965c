// What the backend keeps for one control besides its window: the options it was made with,
// its colours and the little state the drawing needs.
#pragma once

#include "toolkit/win32/windows_api.h"

#include <array>

#include "toolkit/toolkit.h"
#include "toolkit/win32/gdi.h"

namespace tk::win32 {

class Win32Toolkit;

struct Control {
  Win32Toolkit* kit = nullptr;
  ControlId id = kNoControl;
  ControlOptions options;
  Handlers handlers;
  HWND hwnd = nullptr;  // null once the window is destroyed

  Color background = 0;
  Color text = 0;
  Color shadow = 0xFFFFFF;
  Color gradientTop = 0;
  Color gradientBottom = 0;
  bool bold = false;

  GdiObject<HBRUSH> brush;  // Edit: background brush handed out on WM_CTLCOLOREDIT
  bool hover = false;       // Button: mouse over it
  bool pressed = false;     // LinkStrip: button went down inside
  HWND lastFocus = nullptr; // Window: focus to give back when it is activated again
  // Keys pressed while this control had the focus and not released since: only their
  // releases count as its key-ups.
  std::array<bool, 256> keysDown{};
};

}  // namespace tk::win32
