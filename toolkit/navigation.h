// Which key presses move the focus between tab stops instead of reaching the focused control,
// as a dialog's keyboard interface does: Tab forward and Shift+Tab back, and the arrow and page
// keys unless the focused control keeps them for itself.
#pragma once

#include "toolkit/toolkit.h"

namespace tk {

struct HeldModifiers {
  bool Shift = false;
  bool Control = false;
  bool Alt = false;
};

enum class FocusMove { None, Forward, Backward };

// focused: the kind of the toolkit's control that has the focus, or nullptr when the focus is
// elsewhere (such a control keeps every key but Tab).
FocusMove FocusMoveFor(int keyCode, HeldModifiers held, const ControlKind* focused);

}  // namespace tk
