// A window shaped like the decryptor's, built on the real window backend, for looking at.
// Every event it receives is printed on its own line, so that a script driving it can check
// what arrived:  toolkit_demo [picture-width picture-height]
// M released on the OK button minimises the window without activating another.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "toolkit/toolkit.h"
#include "toolkit/win32/win32_toolkit.h"

namespace {

// Flushes after each line, because output into a pipe is buffered and a driving script would
// otherwise wait for events that have already happened.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Appends the low byte first, the byte order of BMP fields; higher bits than the lower 16 are
// dropped.
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A 24-bit BMP file: a red-to-green ramp across, blue growing downwards, and a one-pixel white
// frame, so that its placement and clipping show.
std::string MakePicture(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: a width of 200 gives 600 and needs none, a
  // width of 5 gives 15 and becomes 16.
  const int stride = (width * 3 + 3) & ~3;
  std::string bmp = "BM";
  // The pixels start after 54 bytes, a 14-byte file header and a 40-byte info header. For 200 by
  // 100 the file size is 54 + 600 * 100 = 60054.
  Put32(bmp, static_cast<std::uint32_t>(54 + stride * height));
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, static_cast<std::uint32_t>(width));
  Put32(bmp, static_cast<std::uint32_t>(height));
  Put16(bmp, 1);
  Put16(bmp, 24);
  // The remaining header fields: compression, image size, two resolutions and two colour counts.
  // Zero means uncompressed, with the rest left to defaults.
  for (int i = 0; i < 6; ++i) Put32(bmp, 0);
  for (int row = height - 1; row >= 0; --row) {  // bottom-up
    std::string line;
    for (int x = 0; x < width; ++x) {
      const bool frame = x == 0 || row == 0 || x == width - 1 || row == height - 1;
      // Pixels are stored blue, green, red. At x = 100 of 200, away from the frame, green is 127
      // and red 128. A zero width or height never gets here, so the divisions hold.
      line += static_cast<char>(frame ? 255 : row * 255 / height);         // blue
      line += static_cast<char>(frame ? 255 : x * 255 / width);            // green
      line += static_cast<char>(frame ? 255 : 255 - x * 255 / width);      // red
    }
    line.resize(static_cast<std::size_t>(stride), '\0');
    bmp += line;
  }
  return bmp;
}

const char kRichText[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red128\\green0\\blue0;}"
    "\\f0\\fs20 {\\b Beispielpaket}\\par "
    "Gr\\'fc\\'dfe aus dem Archiv. N\\'e4heres unter http://www.example.com/info "
    "oder bei {\\cf1 der Redaktion}.\\par }";

}  // namespace

int main(int argc, char** argv) {
  // Both sizes must be given; with a single argument the picture stays 200 by 100.
  const int pictureWidth = argc > 2 ? std::atoi(argv[1]) : 200;
  const int pictureHeight = argc > 2 ? std::atoi(argv[2]) : 100;

  auto kit = tk::CreateWin32Toolkit();
  tk::Toolkit& ui = *kit;
  // Owned here in main because the paint handler further down captures it by reference and uses it
  // for as long as the loop runs.
  std::unique_ptr<tk::Bitmap> picture = ui.LoadBitmap(MakePicture(pictureWidth, pictureHeight));
  Say(std::string("picture ") + (picture ? std::to_string(picture->Width()) + "x" +
                                               std::to_string(picture->Height())
                                         : "none"));
  Say(std::string("garbage bitmap ") + (ui.LoadBitmap("not a bitmap") ? "loaded" : "refused"));

  // Returns options and handlers as an open pair, so each caller can set further fields before
  // passing it to create. Changes made to the pair after that no longer reach the control.
  const auto make = [](tk::ControlKind kind, tk::ControlId parent, tk::Rect bounds,
                          const std::string& text, tk::Handlers handlers = {}) {
    tk::ControlOptions options;
    options.Kind = kind;
    options.Parent = parent;
    options.Bounds = bounds;
    options.Text = text;
    return std::make_pair(options, std::move(handlers));
  };
  const auto create = [&ui](std::pair<tk::ControlOptions, tk::Handlers> made) {
    return ui.Create(made.first, std::move(made.second));
  };
  const auto printKey = [](const char* name) {
    return [name](int key) { Say(std::string("keyup ") + name + " " + std::to_string(key)); };
  };

  auto windowDef = make(tk::ControlKind::Window, tk::kNoControl, {106, 147, 672, 453},
                         "Belmorex \xA9");
  windowDef.first.NoMaximize = true;
  windowDef.second.Destroy = [] { Say("destroy"); };
  const tk::ControlId window = create(windowDef);

  auto linkDef = make(tk::ControlKind::LinkStrip, window, {0, 0, 0, 40},
                       "<<< http://www.example.com >>>");
  linkDef.first.Alignment = tk::Align::Top;
  linkDef.second.Click = [] { Say("click link"); };
  const tk::ControlId link = create(linkDef);
  ui.SetColor(link, 0xFF00001A);
  ui.SetShadowColor(link, 0xFFFFFF);

  auto panelDef = make(tk::ControlKind::GradientPanel, window, {}, "");
  panelDef.first.Alignment = tk::Align::Client;
  const tk::ControlId panel = create(panelDef);
  ui.SetGradient(panel, 0xFF0000, 0x800000);
  ui.SetColor(panel, 0xC0DCC0);

  // The text colour is set after creation because it goes through the control's id. Status is the
  // one label with a fixed size, so its long text shows what happens when it does not fit.
  auto label = [&](tk::Rect bounds, const std::string& text, bool autoSize, bool bold) {
    auto def = make(tk::ControlKind::Label, panel, bounds, text);
    def.first.Transparent = true;
    def.first.AutoSize = autoSize;
    def.first.Bold = bold;
    const tk::ControlId id = create(def);
    ui.SetTextColor(id, 0xFFFFFF);
    return id;
  };
  label({16, 96, 0, 0}, "Zielverzeichnis:", true, true);
  const tk::ControlId status = label({16, 152, 209, 22}, "Entschl\xFCssle eine Datei mit einem "
                                     "sehr langen Namen.txt", false, false);
  label({16, 8, 0, 0}, "Passwort:", true, true);

  auto passwordDef = make(tk::ControlKind::Edit, panel, {16, 32, 209, 22}, "geheim");
  passwordDef.first.Password = true;
  passwordDef.first.TabStop = true;
  passwordDef.second.KeyUp = printKey("password");
  const tk::ControlId password = create(passwordDef);
  ui.SetColor(password, 0xC0DCC0);

  auto destinationDef = make(tk::ControlKind::Edit, panel, {16, 120, 209, 22}, "C:\\Ziel\\");
  destinationDef.first.TabStop = true;
  destinationDef.second.KeyUp = printKey("destination");
  const tk::ControlId destination = create(destinationDef);
  ui.SetColor(destination, 0x80000005);

  // Declared ahead of the buttons because the OK handler captures both by reference, while the
  // controls themselves are created only further down. The ids must be filled in before a click
  // arrives.
  tk::ControlId progress = tk::kNoControl;
  tk::ControlId box = tk::kNoControl;
  bool throwOnPaint = false;
  int percent = 40;
  auto button = [&](tk::Rect bounds, const std::string& text, bool tabStop, bool bold,
                    std::function<void()> click, std::function<void(int)> keyUp = {}) {
    tk::Handlers handlers;
    handlers.Click = std::move(click);
    handlers.KeyUp = std::move(keyUp);
    auto def = make(tk::ControlKind::Button, panel, bounds, text, std::move(handlers));
    def.first.TabStop = tabStop;
    def.first.Bold = bold;
    return create(def);
  };
  const auto okKey = [&](int key) {
    Say("keyup ok " + std::to_string(key));
    // Letter keys arrive as their capital ASCII code, so this matches M with or without Shift.
    if (key == 'M') ui.ShowMinimizedNoActivate(window);
  };
  button({544, 200, 105, 73}, "OK", true, true, [&] {
    // Steps by ten and wraps after 100: 40 becomes 50, and 100 becomes 110 % 110 = 0.
    percent = (percent + 10) % 110;
    ui.SetProgress(progress, percent);
    ui.SetText(window, std::to_string(percent) + " %");
    // The picture's paint throws once, nested in here: the exception must come out of
    // ProcessMessages and nowhere else.
    throwOnPaint = true;
    // Asks for a repaint so that the throwing paint happens during the nested ProcessMessages
    // below.
    ui.Invalidate(box);
    try {
      ui.ProcessMessages();
    } catch (const std::exception& e) {
      Say(std::string("caught ") + e.what());
    }
    // Must be reset before the next Invalidate, or the repaint that restores the picture would
    // throw as well, this time outside the try block.
    throwOnPaint = false;
    ui.Invalidate(box);
    Say("click ok " + std::to_string(percent));
  }, okKey);
  button({544, 304, 105, 81}, "Abbruch", true, true, [&] {
    Say("click exit");
    ui.PostClose(window);
    // The close happens in here; the loop must still end afterwards.
    ui.ProcessMessages();
    Say("after close");
  });
  // Starts true to match the field, which was created with Password set. The first click therefore
  // passes 0 as the password character and prints "revealed".
  bool hidden = true;
  button({232, 32, 25, 22}, "*", false, false, [&] {
    hidden = !hidden;
    ui.SetPasswordChar(password, hidden ? '*' : 0);
    Say(hidden ? "masked" : "revealed");
  });
  button({232, 120, 25, 22}, "...", false, false, [&] {
    // An empty result means the dialog was cancelled; the destination field then keeps its text.
    auto chosen = ui.BrowseFolder(window, "Bitte Zielverzeichnis ausw\xE4hlen");
    Say("browse " + chosen.value_or("(cancelled)"));
    if (chosen) ui.SetText(destination, *chosen);
  });

  auto barDef = make(tk::ControlKind::ProgressBar, panel, {16, 176, 241, 17}, "");
  barDef.first.Transparent = true;
  // Assigns the variable the OK handler already refers to, so clicks reach this bar.
  progress = create(barDef);
  ui.SetColor(progress, 0);
  ui.SetBarColor(progress, 0xFFFBF0);
  ui.SetProgress(progress, percent);

  auto richDef = make(tk::ControlKind::RichText, panel, {16, 200, 513, 185}, "");
  richDef.second.Link = [](const std::string& url) { Say("link " + url); };
  const tk::ControlId rich = create(richDef);
  ui.SetColor(rich, 0x80000005);
  ui.LoadRichText(rich, kRichText);
  ui.SetCaret(rich, 0);

  auto boxDef = make(tk::ControlKind::PaintBox, panel, {264, 8, 385, 185}, "");
  boxDef.second.Paint = [&picture, &throwOnPaint](tk::Canvas& canvas) {
    // Throws before anything is drawn, so the exception has to travel from inside a paint through
    // the window system's callback to the OK handler.
    if (throwOnPaint) throw std::runtime_error("paint failed");
    const int W = canvas.Width(), H = canvas.Height();
    const int w = picture->Width(), h = picture->Height();
    // A box larger than the picture in either direction shows it unscaled at the top right: 385 by
    // 185 against 200 by 100 draws at x = 185. One that is nowhere larger but smaller somewhere
    // stretches it to fit, as with 400 by 200. Only equal sizes reach the last branch, where both
    // offsets are 0.
    if (W > w || H > h) canvas.Draw(*picture, W - w, 0);
    else if (W < w || H < h) canvas.DrawStretched(*picture, {0, 0, W, H});
    else canvas.Draw(*picture, W / 2 - w / 2, H / 2 - h / 2);
  };
  box = create(boxDef);

  // Reads the label's text and writes it straight back, so a loss in either direction would show
  // in the umlaut or the long file name.
  ui.SetText(status, ui.Text(status));
  ui.CenterOnScreen(window);
  ui.SetFocus(password);
  // Printed once all controls exist and the focus is set, so a script can wait for this line
  // before sending input. The title is read back from the window, not repeated from the source.
  Say("ready " + ui.Text(window));
  ui.RunLoop(window);
  Say("loop ended");
  return 0;
}
