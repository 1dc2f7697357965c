/*
 * Shows the recipient's window for the current settings without writing a package. The settings
 * become trailer contents, which are encoded into memory and decoded again, so the window displays
 * what survives the format. A notice is asked first, then the window is built, filled and run
 * until it closes.
 */
#include "maker/preview.h"

#include <memory>
#include <vector>

#include "maker/packing_run.h"
#include "package/trailer.h"
#include "package/writer.h"
#include "streams/stream.h"
#include "ui/link_settings.h"
#include "ui/package_view.h"
#include "ui/picture.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace sdf::maker {

namespace {

TPackageTrailer ReadBack(const SdfTrailerContents& contents) {
  const std::string bytes = EncodeTrailer(contents);
  TMemoryStream stream;
  stream.WriteBlock(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  TTrailerReader reader(stream);
  TPackageTrailer trailer;
  reader.ReadTrailer(trailer, TrailerBlocks::Inflate);
  return trailer;
}

}  // namespace

void ShowPreview(tk::Toolkit& toolkit, const TMakerSettings& settings, const std::string& output) {
  std::vector<std::string> notes;  // the sender hears of them when making the file
  const TPackageTrailer trailer =
      ReadBack(tools::TrailerFor(TrailerOptionsFor(settings, output), notes));
  std::uint8_t language = trailer.Design.Language;
  // Any answer but Yes ends the preview before a window exists.
  if (trailer.Notice &&
      toolkit.MessageBox(tk::kNoControl, TranslateText(language, "Hinweis"), *trailer.Notice,
                         tk::mb::YesNo | tk::mb::IconQuestion) != tk::mb::IdYes)
    return;

  std::unique_ptr<tk::Bitmap> picture = toolkit.LoadBitmap(std::string());
  WindowControls window;
  // Holds window by reference because the events must exist before BuildWindow fills it; a copy
  // would keep the empty controls.
  const auto close = [&] { toolkit.PostClose(window.MainWindow); };
  WindowEvents events;
  events.OkClick = close;
  events.CancelClick = close;
  events.OkKeyUp = [&](int key) {
    if (key == tk::key::Return) close();
  };
  events.PaintPicture = [&](tk::Canvas& canvas) {
    // Reads picture at paint time, so it draws what the pointer holds then, and nothing while it
    // is null.
    if (picture) PaintPicture(canvas, *picture);
  };
  window = BuildWindow(toolkit, events, FallbackLinkCaption());
  ShowPackage(toolkit, window, trailer, language, picture);
  toolkit.SetCaret(window.RichTextView, 0);
  toolkit.RunLoop(window.MainWindow);
}

}  // namespace sdf::maker
