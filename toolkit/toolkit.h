// Our own small window library: the operations the decryptor window needs, nothing more.
//
// A Toolkit creates controls and hands out ControlIds; every other call names a control by its
// id. Texts are Windows-1252 bytes. Colours are 0x00BBGGRR; a value with the top bit set is the
// system colour of its low byte, resolved by the backend. Handlers run on the one UI thread,
// also nested inside ProcessMessages while a long operation runs. An exception thrown by a
// handler comes out of the ProcessMessages or RunLoop call that dispatched its event.
//
// Backends: toolkit/win32 (real windows) and toolkit/headless (no screen, scripted; for tests).
// What holds on both is written once beside this header: the control tree with the colours a
// control starts with, which controls take input and the tab order (control_tree.h), when a
// close takes effect (deferred_close.h), which key releases are key-ups (held_keys.h) and the
// system colours (colors.h). A backend keeps only its native operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tk {

using Color = std::uint32_t;
using ControlId = int;  // 0 names no control
constexpr ControlId kNoControl = 0;

enum class ControlKind {
  Window,         // top-level window; its text is the caption
  GradientPanel,  // self-drawn vertical gradient, one band per pixel row
  LinkStrip,      // self-drawn strip: text with a 1-pixel shadow, clickable
  Label,          // static text
  Edit,           // single-line edit, optionally a password field
  Button,         // flat push button drawn by us
  ProgressBar,    // smooth bar, range 0..100
  RichText,       // read-only rich-text view with address detection
  PaintBox,       // blank control drawn by its paint handler
  List,           // rows of text in columns, one or more selected (toolkit/forms.h)
  CheckBox,       // a box with its text; a press ticks or clears it (toolkit/forms.h)
};

enum class Align { None, Top, Client };

struct Rect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct ControlOptions {
  ControlKind Kind = ControlKind::Label;
  ControlId Parent = kNoControl;
  // Relative to the parent's client area; Window: outer size. In pixels at 96 dpi: a backend
  // on a screen of another dpi scales them (a window's client area, not its frame).
  Rect Bounds;
  Align Alignment = Align::None;
  std::string Text;
  bool Bold = false;
  bool TabStop = false;
  bool Password = false;      // Edit: show the system's mask character
  bool Visible = true;
  bool Transparent = false;   // Label, ProgressBar: the parent's drawing shows behind
  bool AutoSize = false;      // Label: sized to its text
  bool NoMaximize = false;    // Window
  // Label, Button, CheckBox: the letter Alt takes it by (upper case), underlined at its first
  // place in the text; 0: none. A label's key focuses the tab stop after it.
  char AccessKey = 0;
};

class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

// Drawing surface handed to a PaintBox's paint handler; clips to the control. Its lengths are
// its own pixels, which the screen's dpi may make smaller than the layout's (96 per inch).
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // A length of the layout in this canvas's pixels.
  virtual int Scaled(int length) const = 0;
  // The bitmap at its size scaled as the layout is, with its top-left corner at (left, top).
  virtual void Draw(const Bitmap& bitmap, int left, int top) = 0;
  virtual void DrawStretched(const Bitmap& bitmap, const Rect& target) = 0;
};

struct Handlers {
  std::function<void()> Click;  // CheckBox: after the press has ticked or cleared it
  std::function<void(int key)> KeyUp;                    // key code, e.g. key::Return
  std::function<void(const std::string& url)> Link;      // RichText: press on a detected address
  std::function<void(Canvas& canvas)> Paint;             // PaintBox
  std::function<void()> Destroy;                         // Window, when it is destroyed
};

// Message box flags and results, with the values of the Windows API.
namespace mb {
constexpr unsigned Ok = 0x0;
constexpr unsigned YesNo = 0x4;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconExclamation = 0x30;
constexpr unsigned SetForeground = 0x10000;
constexpr int IdOk = 1;
constexpr int IdYes = 6;
constexpr int IdNo = 7;
}  // namespace mb

// Key codes of key-ups and of the keys that move the focus, the Windows virtual-key values.
namespace key {
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
}  // namespace key

// Beep types for Beep(), the Windows message-beep values.
namespace beep {
constexpr unsigned Default = 0x0;
constexpr unsigned Exclamation = 0x30;
}  // namespace beep

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // A new control starts enabled, with its parent's background and text colours at that moment
  // (a window starts with the system's button-face and window-text colours).
  virtual ControlId Create(const ControlOptions& options, Handlers handlers) = 0;

  virtual void SetText(ControlId id, const std::string& text) = 0;
  virtual std::string Text(ControlId id) const = 0;
  // The text of a field that holds one of the program's paths, which may carry characters the
  // texts above cannot: the backend shows it and takes it back as its PathSpelling says.
  virtual void SetPathText(ControlId id, const std::string& path) = 0;
  virtual std::string PathText(ControlId id) const = 0;
  virtual void SetColor(ControlId id, Color background) = 0;
  virtual void SetTextColor(ControlId id, Color text) = 0;
  virtual void SetShadowColor(ControlId id, Color shadow) = 0;       // LinkStrip
  virtual void SetGradient(ControlId id, Color top, Color bottom) = 0;  // GradientPanel
  virtual void SetBarColor(ControlId id, Color bar) = 0;             // ProgressBar
  virtual void SetProgress(ControlId id, int position) = 0;          // ProgressBar, 0..100
  virtual void SetBold(ControlId id, bool bold) = 0;
  virtual void SetVisible(ControlId id, bool visible) = 0;
  virtual void SetEnabled(ControlId id, bool enabled) = 0;
  virtual bool Enabled(ControlId id) const = 0;
  virtual void SetFocus(ControlId id) = 0;
  virtual void Invalidate(ControlId id) = 0;
  virtual void ProcessPaint(ControlId id) = 0;           // paint what is pending for one control
  virtual void SetPasswordChar(ControlId id, char mask) = 0;  // Edit; 0 shows the text
  virtual void LoadRichText(ControlId id, const std::string& rtf) = 0;  // replaces the content
  virtual void SetCaret(ControlId id, int position) = 0;  // RichText

  // An empty bitmap for empty bytes; nullptr for bytes that are no bitmap.
  virtual std::unique_ptr<Bitmap> LoadBitmap(const std::string& bytes) = 0;

  virtual void CenterOnScreen(ControlId window) = 0;
  virtual void ShowMinimizedNoActivate(ControlId window) = 0;
  virtual void PostClose(ControlId window) = 0;          // takes effect back in the loop
  virtual void ProcessMessages() = 0;                    // handle what is queued, if anything
  // A steady clock in milliseconds, by which a long operation paces what it shows.
  virtual std::int64_t Milliseconds() = 0;
  virtual void RunLoop(ControlId window) = 0;            // show, dispatch until closed, destroy

  // owner kNoControl: a box without owner window.
  virtual int MessageBox(ControlId owner, const std::string& caption, const std::string& text,
                         unsigned flags) = 0;
  virtual void Beep(unsigned type) = 0;
  // The chosen file-system folder, or nothing when cancelled.
  virtual std::optional<std::string> BrowseFolder(ControlId owner, const std::string& title) = 0;
};

}  // namespace tk
