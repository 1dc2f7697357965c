// What the backend keeps for one control beside its node in the toolkit's tree (options,
// colours, state): its window and the little state the drawing needs.
#pragma once

#include "toolkit/win32/windows_api.h"

#include "toolkit/control_tree.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/gdi.h"

namespace tk::win32 {

class Win32Toolkit;

struct Control : ControlNode {
  Win32Toolkit* kit = nullptr;
  HWND hwnd = nullptr;  // null once the window is destroyed
  WNDPROC baseProc = nullptr;  // a standard control's own procedure, behind ChildWindowProc

  GdiObject<HBRUSH> brush;  // Edit: background brush handed out on WM_CTLCOLOREDIT
  bool hover = false;       // Button: mouse over it
  bool pressed = false;     // LinkStrip: button went down inside
  ControlId lastFocus = kNoControl;  // Window: the child to focus when it is activated again
};

}  // namespace tk::win32
