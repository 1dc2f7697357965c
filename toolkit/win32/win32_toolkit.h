// The real window backend of the toolkit, over user32, gdi32, comctl32 and the rich-edit
// control. One instance per process, used from the thread that created it.
#pragma once

#include <memory>

#include "toolkit/forms.h"
#include "toolkit/toolkit.h"

// The handle type exactly as <windows.h> declares it, so callers need not include it.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

namespace tk {

// instance: the module whose window classes are registered; nullptr means the program itself.
std::unique_ptr<Toolkit> CreateWin32Toolkit(HINSTANCE instance = nullptr);

// The form's controls and dialogs over the windows of toolkit, which CreateWin32Toolkit made
// and which must outlive them. Call before creating a list.
std::unique_ptr<Forms> CreateWin32Forms(Toolkit& toolkit);

}  // namespace tk
