/*
 * Creates the window from a table with one row per control. BuildWindow walks the rows in order,
 * turns each into toolkit options and handlers, and stores the new id in the field the row names,
 * where later rows find their parent. Colours the table has no column for are set after the loop.
 * The texts given here are untranslated starting values; ApplyDesign later replaces the labels,
 * button captions and most colours.
 */
#include "ui/window.h"

#include <optional>

#include "toolkit/colors.h"

namespace sdf {
namespace {

using tk::Align;
using tk::Color;
using tk::ControlKind;
using Field = tk::ControlId WindowControls::*;

// The system colours are handed to the toolkit as its own constants, not resolved to fixed values
// here.
constexpr Color kSystemWindow = tk::syscolor::Window;
constexpr Color kSystemWindowText = tk::syscolor::WindowText;
constexpr Color kSystemHotLight = tk::syscolor::HotLight;
constexpr Color kPaleGreen = 0xC0DCC0;
constexpr Color kBlack = 0;

// Rows on the panel rely on it: the password label starts at 8 and its edit at 32, so a value
// above 24 would make them overlap.
constexpr int kLine = 22;  // the height of labels, edits and small buttons

// One bit each, so a row can combine them with |: kBold | kAutoSize | kTransparent is 1 + 32 + 16
// = 49. A new flag needs the next free bit, 128, and a line in OptionsOf to take effect.
enum Flag : unsigned {
  kBold = 1,
  kTabStop = 2,
  kPassword = 4,
  kHidden = 8,
  kTransparent = 16,
  kAutoSize = 32,
  kNoMaximize = 64,
};

// Control and Parent are pointers to members, so the constant table can name fields of a
// WindowControls that does not exist yet. An empty Background means no colour is set and the
// control keeps what the toolkit gave it.
struct ControlRow {
  Field Control;
  Field Parent;  // nullptr: a top-level window
  ControlKind Kind;
  Align Alignment;
  tk::Rect Bounds;
  const char* Text;  // nullptr: the link caption given to BuildWindow
  unsigned Flags;
  std::optional<Color> Background;
};

using W = WindowControls;
using K = ControlKind;

// Creation order; controls on the panel also take their tab order from it.
// clang-format off
const ControlRow kLayout[] = {
  {&W::MainWindow,       nullptr,        K::Window,        Align::None,   {106, 147, 672, 453},  kWindowCaption,     kNoMaximize,                      std::nullopt},
  {&W::LinkLabel,        &W::MainWindow, K::LinkStrip,     Align::Top,    {0, 0, 0, 40},         nullptr,            0,                                kSystemHotLight},
  {&W::BackPanel,        &W::MainWindow, K::GradientPanel, Align::Client, {0, 0, 0, 0},          "",                 0,                                kPaleGreen},
  {&W::DestinationLabel, &W::BackPanel,  K::Label,         Align::None,   {16, 96, 0, kLine},    "Zielverzeichnis:", kBold | kAutoSize | kTransparent, std::nullopt},
  {&W::StatusLabel,      &W::BackPanel,  K::Label,         Align::None,   {16, 152, 209, kLine}, "",                 kTransparent,                     std::nullopt},
  {&W::PasswordLabel,    &W::BackPanel,  K::Label,         Align::None,   {16, 8, 0, kLine},     "Passwort:",        kBold | kAutoSize | kTransparent, std::nullopt},
  {&W::PasswordEdit,     &W::BackPanel,  K::Edit,          Align::None,   {16, 32, 209, kLine},  "",                 kPassword | kTabStop,             kPaleGreen},
  {&W::DestinationEdit,  &W::BackPanel,  K::Edit,          Align::None,   {16, 120, 209, kLine}, "",                 kTabStop,                         kSystemWindow},
  {&W::OkButton,         &W::BackPanel,  K::Button,        Align::None,   {544, 200, 105, 73},   "OK",               kBold | kTabStop,                 std::nullopt},
  {&W::ExitButton,       &W::BackPanel,  K::Button,        Align::None,   {544, 304, 105, 81},   "Abbruch",          kBold | kTabStop,                 std::nullopt},
  {&W::RevealButton,     &W::BackPanel,  K::Button,        Align::None,   {232, 32, 25, kLine},  "*",                0,                                std::nullopt},
  {&W::BrowseButton,     &W::BackPanel,  K::Button,        Align::None,   {232, 120, 25, kLine}, "...",              0,                                std::nullopt},
  {&W::ProgressBar,      &W::BackPanel,  K::ProgressBar,   Align::None,   {16, 176, 241, 17},    "",                 kHidden | kTransparent,           kBlack},
  {&W::RichTextView,     &W::BackPanel,  K::RichText,      Align::None,   {16, 200, 513, 185},   "",                 0,                                kSystemWindow},
  {&W::PictureBox,       &W::BackPanel,  K::PaintBox,      Align::None,   {264, 8, 385, 185},    "",                 0,                                std::nullopt},
};
// clang-format on

tk::ControlOptions OptionsOf(const ControlRow& row, const WindowControls& made,
                             const std::string& linkCaption) {
  tk::ControlOptions options;
  options.Kind = row.Kind;
  // Reads the parent's id from the controls made so far, so a parent's row must stand above those
  // of its children. Moving a child up would hand the toolkit an id that has not been filled in.
  options.Parent = row.Parent ? made.*row.Parent : tk::kNoControl;
  options.Bounds = row.Bounds;
  options.Alignment = row.Alignment;
  // Null and "" differ: only the link strip's null takes linkCaption, while "" creates a control
  // without text.
  options.Text = row.Text ? row.Text : linkCaption;
  options.Bold = (row.Flags & kBold) != 0;
  options.TabStop = (row.Flags & kTabStop) != 0;
  options.Password = (row.Flags & kPassword) != 0;
  // The one flag that is inverted, so a row without flags is visible; only the progress bar starts
  // hidden.
  options.Visible = (row.Flags & kHidden) == 0;
  options.Transparent = (row.Flags & kTransparent) != 0;
  options.AutoSize = (row.Flags & kAutoSize) != 0;
  options.NoMaximize = (row.Flags & kNoMaximize) != 0;
  return options;
}

// Matches on the field a row fills, not on its kind, because controls of the same kind need
// different handlers. A control not named here, such as a label or the progress bar, gets an empty
// set.
tk::Handlers HandlersOf(Field control, const WindowEvents& events) {
  tk::Handlers on;
  if (control == &W::MainWindow) on.Destroy = events.ReleasePackage;
  if (control == &W::LinkLabel) on.Click = events.LinkClick;
  if (control == &W::PasswordEdit) on.KeyUp = events.PasswordKeyUp;
  // The only control with two handlers: it answers both clicks and released keys.
  if (control == &W::OkButton) {
    on.Click = events.OkClick;
    on.KeyUp = events.OkKeyUp;
  }
  if (control == &W::ExitButton) on.Click = events.CancelClick;
  if (control == &W::RevealButton) on.Click = events.RevealClick;
  if (control == &W::BrowseButton) on.Click = events.BrowseClick;
  if (control == &W::RichTextView) on.Link = events.RichTextLinkClick;
  if (control == &W::PictureBox) on.Paint = events.PaintPicture;
  return on;
}

}  // namespace

WindowControls BuildWindow(tk::Toolkit& toolkit, const WindowEvents& events,
                           const std::string& linkCaption) {
  WindowControls made;
  for (const ControlRow& row : kLayout) {
    const tk::ControlId id =
        toolkit.Create(OptionsOf(row, made, linkCaption), HandlersOf(row.Control, events));
    // Has to happen before the next row is handled, since that row may name this control as its
    // parent.
    made.*row.Control = id;
    if (row.Background) toolkit.SetColor(id, *row.Background);
  }
  // These also give the window a complete look before any design is applied; ApplyDesign
  // overwrites all four settings.
  toolkit.SetTextColor(made.LinkLabel, kSystemWindowText);
  toolkit.SetShadowColor(made.LinkLabel, 0xFFFFFF);
  toolkit.SetGradient(made.BackPanel, 0xFF0000, 0x800000);
  toolkit.SetBarColor(made.ProgressBar, 0xFFFBF0);
  // Replaces the position 106, 147 from the table, so of that row's bounds the size 672 x 453 is
  // what counts.
  toolkit.CenterOnScreen(made.MainWindow);
  return made;
}

}  // namespace sdf
