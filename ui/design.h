// Dressing the window in a package's design, and the two caption states of its buttons.
#pragma once

#include <cstdint>

#include "package/records.h"
#include "toolkit/toolkit.h"
#include "ui/window.h"

namespace sdf {

// Colours from the design record (system colours passed on as they are), the bar back to 0,
// languageIndex from its Language byte, then the translated captions of the two field labels
// and the idle captions of the buttons.
void ApplyDesign(tk::Toolkit& toolkit, const WindowControls& window, const SdfDesign& design,
                 std::uint8_t& languageIndex);

// The button captions by which the handlers tell the program's phase: "OK" / "Beenden" outside
// a run, "Turbo" / "Abbruch" while one extracts (translated).
void ShowIdleCaptions(tk::Toolkit& toolkit, const WindowControls& window,
                      std::uint8_t languageIndex);
void ShowRunCaptions(tk::Toolkit& toolkit, const WindowControls& window,
                     std::uint8_t languageIndex);

}  // namespace sdf
