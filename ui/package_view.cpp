/*
 * Dresses the window for one package in layers: the general design first, then the changes for
 * setup mode, then picture, rich text and link caption. The order matters because setup mode
 * rewrites a label that ApplyDesign has just filled.
 */
#include "ui/package_view.h"

#include "ui/design.h"
#include "ui/link_settings.h"
#include "ui/texts.h"

namespace sdf {

void ShowPackage(tk::Toolkit& toolkit, const WindowControls& window, const TPackageTrailer& trailer,
                 std::uint8_t& languageIndex, std::unique_ptr<tk::Bitmap>& picture) {
  ApplyDesign(toolkit, window, trailer.Design, languageIndex);
  if (trailer.InstallMode) {
    toolkit.SetEnabled(window.DestinationEdit, false);
    toolkit.SetVisible(window.DestinationEdit, false);
    toolkit.SetEnabled(window.BrowseButton, false);
    toolkit.SetVisible(window.BrowseButton, false);
    toolkit.SetText(window.DestinationLabel, TranslateText(languageIndex, "Installation"));
    toolkit.SetBold(window.DestinationLabel, true);
    toolkit.SetFocus(window.PasswordEdit);
  }
  // Ownership moves to picture only on success, which frees the bitmap held before.
  if (auto loaded = toolkit.LoadBitmap(trailer.Picture)) picture = std::move(loaded);
  toolkit.LoadRichText(window.RichTextView, trailer.RichText);
  // Only an absent caption brings in the fallback; a stored empty one is shown empty.
  toolkit.SetText(window.LinkLabel, trailer.LinkCaption.value_or(FallbackLinkCaption()));
}

}  // namespace sdf
