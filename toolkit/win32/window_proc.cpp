// The window procedures: one switch for our own classes, one for the standard controls we
// subclass. Each case unpacks its parameters and calls a small handler.
#include "toolkit/win32/backend.h"

namespace tk::win32 {

// Creation passes the Control as lpCreateParams; WM_NCCREATE stores it in GWLP_USERDATA, where
// each later message finds it and goes to OnMessage. A top-level window gets WM_GETMINMAXINFO
// before WM_NCCREATE, while the slot is still null, so the null test must stay: such messages take
// the default handling, as does whatever comes after WM_NCDESTROY has emptied the slot.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* control = static_cast<Control*>(created->lpCreateParams);
    // Set here and not from the result of the creating call, because messages such as WM_SIZE
    // arrive before that call returns and their handlers already use control.hwnd.
    control->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  }
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
  return control->kit->OnMessage(*control, message, wParam, lParam);
}

// GWLP_USERDATA must hold the Control before this procedure is installed, as nothing here tests
// for null. OnChildMessage leaves the slot filled at WM_NCDESTROY, so the lookup works up to the
// last message.
LRESULT CALLBACK ChildWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return control->kit->OnChildMessage(*control, message, wParam, lParam);
}

LRESULT Win32Toolkit::OnMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
  // Copied up front: WM_NCDESTROY sets control.hwnd to null, and DefWindowProcA at the end still
  // needs the handle.
  HWND hwnd = control.hwnd;
  const ControlKind kind = control.Options.Kind;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel, through a buffer
    case WM_PAINT:
      OnPaint(control);
      return 0;
    case WM_SIZE:
      OnSize(control);
      return 0;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_DRAWITEM:
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (LRESULT brush = OnControlColor(reinterpret_cast<HDC>(wParam),
                                         reinterpret_cast<HWND>(lParam)))
        return brush;
      break;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_LBUTTONDOWN:
      if (kind == ControlKind::LinkStrip) {
        control.pressed = true;
        // With the capture the release arrives here even when the pointer has left the strip, so
        // dragging away before letting go cancels the click.
        SetCapture(hwnd);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (kind == ControlKind::LinkStrip && control.pressed) {
        // Cleared first, since ReleaseCapture sends WM_CAPTURECHANGED before it returns. That case
        // resets the flag too, for a capture lost in the middle of a press.
        control.pressed = false;
        ReleaseCapture();
        RECT client{};
        GetClientRect(hwnd, &client);
        // Captured coordinates can be negative: a low word of 0xFFFB means -5, left of the strip,
        // and would read as 65531 without the cast to short.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (PtInRect(&client, at)) Call(control.On.Click);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      control.pressed = false;
      break;
    case WM_ACTIVATE:
      // Not minimised: DefWindowProc would focus the window itself.
      if (kind == ControlKind::Window && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        RestoreFocus(control);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (kind == ControlKind::Window) RestoreFocus(control);
      return 0;
    case WM_ENDSESSION:  // the session ends: a close like any other, then the system ends us
      // A zero wParam means that the session goes on after all, so the window stays.
      if (!wParam) return 0;
      [[fallthrough]];
    case WM_CLOSE:
      // Close decides whether the window goes. Returning 0 either way keeps DefWindowProcA from
      // destroying it against that decision.
      if (closes_.Close(control.Id)) DestroyWindow(hwnd);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(control, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      OnDestroy(control);
      return 0;
    // The last message a window gets. From here on Find treats the control as absent, because its
    // hwnd is null; the default procedure still runs to release what it holds for the window.
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      control.hwnd = nullptr;
      control.Destroyed = true;
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Adds behaviour in front of a standard control's own procedure, baseProc. A case that breaks lets
// the control handle the message as well; a case that returns 0 hides it from the control.
LRESULT Win32Toolkit::OnChildMessage(Control& control, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
  HWND hwnd = control.hwnd;
  const bool button = control.Options.Kind == ControlKind::Button;
  const bool edit = control.Options.Kind == ControlKind::Edit;
  switch (message) {
    case WM_SETFOCUS:
      RememberFocus(control);
      break;
    case WM_KILLFOCUS:
      keys_.FocusLost(control.Id);
      break;
    case WM_KEYDOWN:
      keys_.Press(control.Id, static_cast<int>(wParam & 0xFF));
      // Alt must be up: AltGr arrives as Ctrl+Alt, and a character typed with it must not select
      // everything.
      if (edit && wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        SendMessageA(hwnd, EM_SETSEL, 0, -1);  // select all, as Windows users expect
        return 0;
      }
      break;
    case WM_CHAR:
      if (edit && wParam == 1) return 0;  // the character of Ctrl+A, which an edit would type
      break;
    case WM_KEYUP: {
      // A false answer skips the KeyUp handler, but the control still receives the message.
      if (!keys_.Release(control.Id, static_cast<int>(wParam & 0xFF))) break;
      Call(control.On.KeyUp, static_cast<int>(wParam));
      // The key goes on to the control afterwards, unless the handler destroyed it.
      if (!control.hwnd) return 0;
      break;
    }
    case WM_LBUTTONDBLCLK:
      // An owner-drawn button turns a quick second click into BN_DOUBLECLICKED; we want two
      // clicks.
      if (button) return CallWindowProcW(control.baseProc, hwnd, WM_LBUTTONDOWN, wParam, lParam);
      break;
    case WM_MOUSEMOVE:
      // Moves arrive in a stream, so only the first one after entering repaints. A TME_LEAVE
      // request is used up by the one WM_MOUSELEAVE it yields, which is why each new entry asks
      // again.
      if (button && !control.hover) {
        control.hover = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      if (button) {
        control.hover = false;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_NCDESTROY:
      control.hwnd = nullptr;
      control.Destroyed = true;
      break;
  }
  return CallWindowProcW(control.baseProc, hwnd, message, wParam, lParam);
}

// The order of the locals matters: buffer is destroyed before paint, while the paint DC it was
// built on is still open. Kinds without a drawing routine of their own, such as the window, are
// filled with their background colour.
void Win32Toolkit::OnPaint(Control& control) {
  PaintScope paint(control.hwnd);
  RECT client{};
  GetClientRect(control.hwnd, &client);
  BufferedDc buffer(paint.dc(), client);
  switch (control.Options.Kind) {
    case ControlKind::GradientPanel: DrawGradientPanel(control, buffer.dc(), client); break;
    case ControlKind::LinkStrip: DrawLinkStrip(control, buffer.dc(), client); break;
    case ControlKind::PaintBox: DrawPaintBox(control, buffer.dc(), client); break;
    default: FillSolid(buffer.dc(), client, ResolveColor(control.Background)); break;
  }
}

void Win32Toolkit::OnSize(Control& control) {
  LayOut(control);
  // Every row of the gradient moves with the height, also behind the transparent children.
  if (control.Options.Kind == ControlKind::GradientPanel)
    RedrawWindow(control.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// BN_CLICKED is 0, and so is the high word of a menu command. That one carries a null lParam, for
// which FromHandle returns null, so it is ignored.
void Win32Toolkit::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return;
  Control* button = FromHandle(reinterpret_cast<HWND>(lParam));
  if (button && (button->Options.Kind == ControlKind::Button ||
                 button->Options.Kind == ControlKind::CheckBox))
    Call(button->On.Click);
}

LRESULT Win32Toolkit::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const Control* control = FromHandle(item.hwndItem);
  if (!control) return FALSE;
  if (control->Options.Kind == ControlKind::Button) DrawButton(*control, item);
  else if (control->Options.Kind == ControlKind::Label) DrawLabel(*control, item);
  else return FALSE;
  return TRUE;
}

// A result of 0 lets the caller fall through to the system's colours. The brush returned still
// belongs to the control and must live as long as the edit may paint with it.
LRESULT Win32Toolkit::OnControlColor(HDC dc, HWND child) {
  // Edits ask with WM_CTLCOLOREDIT, or with WM_CTLCOLORSTATIC while disabled or read-only.
  Control* edit = FromHandle(child);
  if (!edit || edit->Options.Kind != ControlKind::Edit || !edit->brush) return 0;
  ::SetTextColor(dc, ResolveColor(edit->TextColor));
  SetBkColor(dc, ResolveColor(edit->Background));
  return reinterpret_cast<LRESULT>(edit->brush.get());
}

LRESULT Win32Toolkit::OnNotify(const NMHDR& header) {
  if (header.code != EN_LINK) return 0;
  const Control* view = FromHandle(header.hwndFrom);
  if (!view || view->Options.Kind != ControlKind::RichText) return 0;
  // NMHDR is the first member of ENLINK, and the code EN_LINK tested above tells that the larger
  // structure was sent.
  const auto& link = reinterpret_cast<const ENLINK&>(header);
  if (link.msg != WM_LBUTTONDOWN && link.msg != WM_RBUTTONDOWN) return 0;
  // An empty or negative range would give the buffer below a wrong size.
  if (link.chrg.cpMin < 0 || link.chrg.cpMax <= link.chrg.cpMin) return 0;
  // One character more for the null that EM_GETTEXTRANGE appends: a link at 10..34 has 24
  // characters and gets a buffer of 25, and the resize below cuts it back to the 24 reported.
  std::string address(static_cast<std::size_t>(link.chrg.cpMax - link.chrg.cpMin) + 1, '\0');
  TEXTRANGEA range{link.chrg, address.data()};
  const LRESULT length =
      SendMessageA(header.hwndFrom, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  address.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  // 0: the control still handles the press (caret, selection) as usual.
  Call(view->On.Link, address);
  return 0;
}

// Runs on each WM_SETFOCUS of a subclassed child and notes it in its top-level window for
// RestoreFocus. An id is kept, not a handle, so Handle gives null if the control has been
// destroyed since.
void Win32Toolkit::RememberFocus(const Control& control) {
  if (Control* window = FromHandle(GetAncestor(control.hwnd, GA_ROOT)); window && window != &control)
    window->lastFocus = control.Id;
}

void Win32Toolkit::RestoreFocus(Control& window) {
  // After a minimise or a deactivation too.
  if (HWND target = Handle(controls_.FocusOnActivation(window.Id, window.lastFocus)))
    ::SetFocus(target);
}

// UseDpi comes first because it replaces both fonts. The old handles are then gone, so the loop
// gives the new ones to the controls of every window, not just of this one.
void Win32Toolkit::OnDpiChanged(Control& window, int dpi, const RECT& suggested) {
  // Moved to a monitor of another dpi: everything is laid out again from the layout's lengths.
  UseDpi(dpi);
  for (Control& control : controls_) {
    if (!control.hwnd || &control == &window) continue;
    ApplyFont(control);
    // Only controls without an alignment are placed one by one; LayOut runs below, once the window
    // has its new size.
    if (control.Options.Alignment != Align::None) continue;
    const RECT r = Placed(control);
    SetWindowPos(control.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (control.Options.Kind == ControlKind::Label && control.Options.AutoSize)
      FitToText(control);
  }
  ApplyFont(window);
  // Only the position is taken from the system's suggestion; the size is worked out anew by
  // OuterSize.
  const SIZE outer = OuterSize(window);
  SetWindowPos(window.hwnd, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Needed although WM_SIZE lays out too: SetWindowPos sends that message only if the size really
  // changes.
  LayOut(window);
  RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// WM_DESTROY reaches a window before its children are destroyed, so the Destroy handler can still
// read them.
void Win32Toolkit::OnDestroy(Control& control) {
  if (control.Options.Kind != ControlKind::Window) return;
  Call(control.On.Destroy);
  // A modal window's end ends only its own loop.
  const bool loopsWindow = control.Id == controls_.MainWindow() || control.Id == closes_.NestedWindow();
  // The toolkit's destructor sets closingDown_ before it destroys the windows, so no WM_QUIT is
  // left for a later loop on this thread.
  if (loopsWindow && !closingDown_) PostQuitMessage(0);
}

}  // namespace tk::win32
