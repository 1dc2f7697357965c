// The Win32 implementation of tk::Toolkit: the native part only. The controls live in the
// toolkit's tree, which also holds the rules of colours, input and tab order; when a close
// takes effect and which key releases count are the toolkit's too. The window procedures reach
// a control through the handle (our own classes) or the subclass data (standard controls), and
// every message goes through one switch in window_proc.cpp.
#pragma once

#include "toolkit/win32/windows_api.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "toolkit/control_tree.h"
#include "toolkit/deferred_close.h"
#include "toolkit/held_keys.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/control.h"
#include "toolkit/win32/dpi.h"
#include "toolkit/win32/gdi.h"
#include "toolkit/win32/win32_toolkit.h"

namespace tk::win32 {

// Window classes of the self-drawn kinds; all share ControlWindowProc.
constexpr const char* kWindowClass = "SdfWindow";
constexpr const char* kPanelClass = "SdfGradientPanel";
constexpr const char* kLinkStripClass = "SdfLinkStrip";
constexpr const char* kPaintBoxClass = "SdfPaintBox";

// A text in the system's prefix notation ('&' doubled, one before the access key's first place).
std::string PrefixMarked(const std::string& text, char accessKey);

LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The standard controls' procedure in front of their own (Control::baseProc).
LRESULT CALLBACK ChildWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A loaded DLL, freed with its owner.
class Library {
 public:
  Library() = default;
  explicit Library(HMODULE module) : module_(module) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { reset(); }
  explicit operator bool() const { return module_ != nullptr; }
  void reset(HMODULE module = nullptr) {
    if (module_) FreeLibrary(module_);
    module_ = module;
  }

 private:
  HMODULE module_ = nullptr;
};

class Win32Toolkit final : public Toolkit {
  friend class Win32Forms;  // forms.cpp: the form's controls over these windows

 public:
  Win32Toolkit(HINSTANCE instance, PathSpelling paths);
  ~Win32Toolkit() override;

  ControlId Create(const ControlOptions& options, Handlers handlers) override;

  void SetText(ControlId id, const std::string& text) override;
  std::string Text(ControlId id) const override;
  void SetPathText(ControlId id, const std::string& path) override;
  std::string PathText(ControlId id) const override;
  void SetColor(ControlId id, Color background) override;
  void SetTextColor(ControlId id, Color text) override;
  void SetShadowColor(ControlId id, Color shadow) override;
  void SetGradient(ControlId id, Color top, Color bottom) override;
  void SetBarColor(ControlId id, Color bar) override;
  void SetProgress(ControlId id, int position) override;
  void SetBold(ControlId id, bool bold) override;
  void SetVisible(ControlId id, bool visible) override;
  void SetEnabled(ControlId id, bool enabled) override;
  bool Enabled(ControlId id) const override;
  void SetFocus(ControlId id) override;
  void Invalidate(ControlId id) override;
  void ProcessPaint(ControlId id) override;
  void SetPasswordChar(ControlId id, char mask) override;
  void LoadRichText(ControlId id, const std::string& rtf) override;
  void SetCaret(ControlId id, int position) override;

  std::unique_ptr<Bitmap> LoadBitmap(const std::string& bytes) override;

  void CenterOnScreen(ControlId window) override;
  void ShowMinimizedNoActivate(ControlId window) override;
  void PostClose(ControlId window) override;
  void ProcessMessages() override;
  std::int64_t Milliseconds() override;
  void RunLoop(ControlId window) override;

  int MessageBox(ControlId owner, const std::string& caption, const std::string& text,
                 unsigned flags) override;
  void Beep(unsigned type) override;
  std::optional<std::string> BrowseFolder(ControlId owner, const std::string& title) override;

  // Entry points of the window procedures (window_proc.cpp).
  LRESULT OnMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnChildMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  Control* Find(ControlId id) const;     // nullptr for an unknown id or a destroyed window
  Control* FromHandle(HWND hwnd) const;  // our control with that handle, or nullptr
  HWND Handle(ControlId id) const;
  HFONT FontOf(const Control& control) const;

  // Lengths of the layout (pixels at 96 dpi) in pixels at the window's dpi.
  int Scale(int length) const { return ScaleToDpi(length, dpi_); }
  RECT Placed(const Control& child) const {  // its bounds at the window's dpi
    const Rect& b = child.Options.Bounds;
    return {Scale(b.Left), Scale(b.Top), Scale(b.Left + b.Width), Scale(b.Top + b.Height)};
  }
  void UseDpi(int dpi);                     // and the fonts for it

  HWND CreateHandle(Control& control);   // create.cpp
  void ApplyFont(Control& control);
  void FitToText(Control& control);      // auto-sized labels
  void LayOut(const Control& container); // Align::Top and Align::Client children
  // The client area of the layout's outer size at 96 dpi, scaled, in this dpi's frame.
  SIZE OuterSize(const Control& window) const;

  // window_proc.cpp: message handlers.
  void OnPaint(Control& control);
  void OnSize(Control& control);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT OnControlColor(HDC dc, HWND child);
  LRESULT OnNotify(const NMHDR& header);
  void RememberFocus(const Control& control);  // a child got the focus
  void RestoreFocus(Control& window);          // the window got it: hand it on
  void OnDestroy(Control& control);
  void OnDpiChanged(Control& window, int dpi, const RECT& suggested);

  // drawing.cpp: the self-drawn faces.
  void PaintParentBackground(const Control& control, HDC dc, const RECT& area) const;
  void DrawGradientPanel(const Control& panel, HDC dc, const RECT& area) const;
  void DrawLinkStrip(const Control& strip, HDC dc, const RECT& area) const;
  void DrawButton(const Control& button, const DRAWITEMSTRUCT& item) const;
  void DrawLabel(const Control& label, const DRAWITEMSTRUCT& item) const;
  void DrawPaintBox(Control& box, HDC dc, const RECT& area);

  // message_loop.cpp
  void Dispatch(MSG& message);
  void EndNesting();  // of a dispatch or modal loop; destroys the window whose close is due
  // Around a modal loop of the system's (a box, a dialog): it dispatches to our windows while
  // the code that opened it is still on the stack.
  class ModalLoop {
   public:
    explicit ModalLoop(Win32Toolkit& kit) : kit_(kit) { kit_.closes_.Begin(); }
    ~ModalLoop() { kit_.EndNesting(); }
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

   private:
    Win32Toolkit& kit_;
  };
  bool Navigate(const MSG& message);
  bool AccessKey(const Control& window, int key);
  void RethrowPending();
  template <class Handler, class... Args>
  void Call(const Handler& handler, Args&&... args);

  HINSTANCE instance_;
  PathSpelling paths_;
  // The system's GUI font, made at the system's dpi; the window's fonts are it at dpi_.
  LOGFONTA guiFont_{};
  int systemDpi_ = kLayoutDpi;
  int dpi_ = 0;  // of the top-level window, once there is one
  GdiObject<HFONT> font_;
  GdiObject<HFONT> boldFont_;
  Library richEdit_;
  const char* richEditClass_ = nullptr;
  ControlTree<Control> controls_;
  DeferredClose closes_;
  HeldKeys keys_;
  bool closingDown_ = false;    // the destructor runs: no quit message for the main window
  std::exception_ptr pending_;  // thrown by a handler inside a window procedure
};

// Runs a handler inside a window procedure. An exception must not unwind through the system's
// frames, so it is kept and thrown again where our own loop regains control.
template <class Handler, class... Args>
void Win32Toolkit::Call(const Handler& handler, Args&&... args) {
  if (!handler) return;
  try {
    handler(std::forward<Args>(args)...);
  } catch (...) {
    if (!pending_) pending_ = std::current_exception();
  }
}

}  // namespace tk::win32
