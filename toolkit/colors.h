// Colours as the toolkit passes them: 0x00BBGGRR, or a system colour. A value with the top bit
// set names the system colour of its low byte, whatever its other high bits hold; the backend
// resolves it when it draws.
#pragma once

#include "toolkit/toolkit.h"

namespace tk {

constexpr bool IsSystemColor(Color color) { return (color & 0x80000000u) != 0; }
constexpr int SystemColorIndex(Color color) { return static_cast<int>(color & 0xFFu); }
constexpr Color RgbOf(Color color) { return color & 0x00FFFFFFu; }

// The system colours the toolkit and the window use, with the Windows indices.
namespace syscolor {
constexpr Color Window = 0x80000005;      // COLOR_WINDOW
constexpr Color WindowText = 0x80000008;  // COLOR_WINDOWTEXT
constexpr Color ButtonFace = 0x8000000F;  // COLOR_BTNFACE
constexpr Color HotLight = 0xFF00001A;    // COLOR_HOTLIGHT, as design records write it
}  // namespace syscolor

}  // namespace tk
