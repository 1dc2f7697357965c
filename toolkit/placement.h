// Where a window goes when it is centred on the screen.
#pragma once

namespace tk {

// The start of a length centred in the screen's: the floor of the half of what is left, also
// below zero for a window larger than the screen.
constexpr int CentredStart(int screen, int length) {
  const int left = screen - length;
  return left >= 0 ? left / 2 : -((1 - left) / 2);
}

}  // namespace tk
