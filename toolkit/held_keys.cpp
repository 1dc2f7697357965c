#include "toolkit/held_keys.h"

#include <algorithm>

namespace tk {

void HeldKeys::Press(ControlId control, int key) {
  if (std::find(held_.begin(), held_.end(), std::pair{control, key}) == held_.end())
    held_.emplace_back(control, key);
}

bool HeldKeys::Release(ControlId control, int key) {
  const auto at = std::find(held_.begin(), held_.end(), std::pair{control, key});
  if (at == held_.end()) return false;
  held_.erase(at);
  return true;
}

void HeldKeys::FocusLost(ControlId control) {
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [control](const auto& held) { return held.first == control; }),
              held_.end());
}

}  // namespace tk
