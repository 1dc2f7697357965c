/*
 * Keeps held keys as pairs of control and key; a release erases its pair and so counts once.
 */
#include "toolkit/held_keys.h"

#include <limits>

namespace tk {

void HeldKeys::Press(ControlId control, int key) { held_.emplace(control, key); }

bool HeldKeys::Release(ControlId control, int key) { return held_.erase({control, key}) != 0; }

void HeldKeys::FocusLost(ControlId control) {
  constexpr int kLowest = std::numeric_limits<int>::min();
  // Pairs sort by control first: for control 5 this erases from (5, lowest) up to (6, lowest), all
  // its keys.
  held_.erase(held_.lower_bound({control, kLowest}), held_.lower_bound({control + 1, kLowest}));
}

}  // namespace tk
