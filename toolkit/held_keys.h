// Which key releases are key-ups. A release counts for the control its press went to, and only
// while that control kept the focus: the Return that closed a message box comes back as a
// release on the control that gets the focus again, and must not act there as well.
#pragma once

#include <set>
#include <utility>

#include "toolkit/toolkit.h"

namespace tk {

class HeldKeys {
 public:
  void Press(ControlId control, int key);
  // True when this release is a key-up of the control: its press went there.
  [[nodiscard]] bool Release(ControlId control, int key);
  void FocusLost(ControlId control);  // its presses no longer count

 private:
  std::set<std::pair<ControlId, int>> held_;
};

}  // namespace tk
