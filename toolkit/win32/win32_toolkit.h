// The real window backend of the toolkit, over user32, gdi32, comctl32 and the rich-edit
// control. One instance per process, used from the thread that created it.
#pragma once

#include <memory>
#include <string>

#include "toolkit/forms.h"
#include "toolkit/toolkit.h"

// The handle type exactly as <windows.h> declares it, so callers need not include it.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

namespace tk {

// How path fields (Toolkit::SetPathText) spell the program's paths: Shown gives the text the
// user reads (UTF-8), Program takes what the user wrote back, false when it names no path.
// Without them a path field is a plain text.
struct PathSpelling {
  std::string (*Shown)(const std::string& path) = nullptr;
  bool (*Program)(const std::string& shown, std::string& path) = nullptr;
};

// instance: the module whose window classes are registered; nullptr means the program itself.
std::unique_ptr<Toolkit> CreateWin32Toolkit(HINSTANCE instance = nullptr, PathSpelling paths = {});

// The form's controls and dialogs over the windows of toolkit, which CreateWin32Toolkit made
// and which must outlive them. Call before creating a list.
std::unique_ptr<Forms> CreateWin32Forms(Toolkit& toolkit);

}  // namespace tk
