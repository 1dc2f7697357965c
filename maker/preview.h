// The recipient's window as a package of the settings would show it, drawn by the decryptor's
// own window code, with nothing behind it: no password is checked, nothing is extracted or
// started. Closing it, by either of its buttons, Enter on OK or its close box, returns to the maker.
#pragma once

#include <string>

#include "maker/settings.h"
#include "toolkit/toolkit.h"

namespace sdf::maker {

// The trailer the settings make is encoded and read back as the decryptor reads it, then shown;
// its notice comes first, as at start-up, and its No ends the preview as it ends the program.
// output names the package (the link strip's default title). Raises EPackError for settings
// that cannot make a trailer (a missing picture). Returns once the preview is closed.
void ShowPreview(tk::Toolkit& toolkit, const TMakerSettings& settings, const std::string& output);

}  // namespace sdf::maker
