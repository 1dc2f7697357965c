// A package's own look on the window: what start-up shows once the trailer is read. The
// decryptor and the maker's preview both show a package through it.
#pragma once

#include <cstdint>
#include <memory>

#include "package/trailer.h"
#include "toolkit/toolkit.h"
#include "ui/window.h"

namespace sdf {

// The trailer's design (languageIndex from it), the setup kind's field, the rich text and the
// link strip's caption (the fallback caption when none is stored). picture becomes the
// trailer's picture; bytes the bitmap loader cannot read leave it as it was.
void ShowPackage(tk::Toolkit& toolkit, const WindowControls& window, const TPackageTrailer& trailer,
                 std::uint8_t& languageIndex, std::unique_ptr<tk::Bitmap>& picture);

}  // namespace sdf
