// Making controls: the window class and styles of each kind, what each kind needs once made,
// and the layout of aligned children.
#include "toolkit/win32/backend.h"

#include <uxtheme.h>

#include <algorithm>

namespace tk::win32 {
namespace {

bool OwnClass(ControlKind kind) {
  return kind == ControlKind::Window || kind == ControlKind::GradientPanel ||
         kind == ControlKind::LinkStrip || kind == ControlKind::PaintBox;
}

struct ClassAndStyle {
  const char* className;
  DWORD style;
};

ClassAndStyle ClassFor(const ControlOptions& options, const char* richEditClass) {
  switch (options.Kind) {
    case ControlKind::Window: {
      DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
      if (options.NoMaximize) style &= ~WS_MAXIMIZEBOX;
      return {kWindowClass, style};
    }
    case ControlKind::GradientPanel: return {kPanelClass, WS_CLIPCHILDREN};
    case ControlKind::LinkStrip: return {kLinkStripClass, 0};
    // Labels are drawn by their parent, so that a transparent one shows the gradient.
    case ControlKind::Label: return {"STATIC", SS_OWNERDRAW};
    case ControlKind::Edit:
      return {"EDIT", ES_AUTOHSCROLL | (options.Password ? DWORD{ES_PASSWORD} : 0)};
    case ControlKind::Button: return {"BUTTON", BS_OWNERDRAW};
    case ControlKind::ProgressBar: return {PROGRESS_CLASSA, PBS_SMOOTH};
    case ControlKind::RichText:
      // No horizontal scroll bar and no ES_AUTOHSCROLL: lines wrap at the right edge.
      return {richEditClass,
              WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_NOHIDESEL | ES_AUTOVSCROLL};
    case ControlKind::PaintBox: return {kPaintBoxClass, 0};
    // toolkit/win32/forms.cpp sets them up.
    case ControlKind::List:
      return {WC_LISTVIEWA, WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER};
    case ControlKind::CheckBox: return {"BUTTON", BS_AUTOCHECKBOX};
  }
  return {nullptr, 0};
}

}  // namespace

ControlId Win32Toolkit::Create(const ControlOptions& options, Handlers handlers) {
  Control& control = controls_.Add(options, std::move(handlers));
  control.kit = this;
  if (!CreateHandle(control)) {
    control.Destroyed = true;
    return kNoControl;
  }
  ApplyFont(control);

  switch (options.Kind) {
    case ControlKind::Edit:
      control.brush.reset(CreateSolidBrush(ResolveColor(control.Background)));
      break;
    case ControlKind::ProgressBar:
      // The themed bar ignores its colours; the classic one shows them.
      SetWindowTheme(control.hwnd, L" ", L" ");
      SendMessageA(control.hwnd, PBM_SETRANGE32, 0, 100);
      SendMessageA(control.hwnd, PBM_SETBKCOLOR, 0, ResolveColor(control.Background));
      break;
    case ControlKind::RichText:
      SendMessageA(control.hwnd, EM_SETBKGNDCOLOR, 0, ResolveColor(control.Background));
      SendMessageA(control.hwnd, EM_AUTOURLDETECT, TRUE, 0);
      SendMessageA(control.hwnd, EM_SETEVENTMASK, 0, ENM_LINK);
      break;
    case ControlKind::Label:
      if (options.AutoSize) FitToText(control);
      break;
    default:
      break;
  }
  if (options.Alignment != Align::None) {
    if (const Control* parent = Find(options.Parent)) LayOut(*parent);
  }
  return control.Id;
}

HWND Win32Toolkit::CreateHandle(Control& control) {
  const ControlOptions& options = control.Options;
  const ClassAndStyle kind = ClassFor(options, richEditClass_);
  if (!kind.className) return nullptr;
  if (options.Kind == ControlKind::RichText && !richEdit_) return nullptr;

  const bool topLevel = options.Kind == ControlKind::Window;
  HWND parent = Handle(options.Parent);
  if (!topLevel && !parent) return nullptr;
  DWORD style = kind.style;
  // A window shows when its loop starts; children show with it.
  if (!topLevel) style |= WS_CHILD | (options.Visible ? WS_VISIBLE : 0);
  if (options.TabStop) style |= WS_TABSTOP;

  // A window is made at its place and outer size at 96 dpi, then sized for the dpi of the
  // monitor it is on; children are placed at that dpi.
  const Rect& b = options.Bounds;
  const RECT r = topLevel ? RECT{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height}
                          : Placed(control);
  // Children carry their id, which is what WM_COMMAND, WM_DRAWITEM and WM_NOTIFY report.
  HMENU menu = topLevel ? nullptr : reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id));
  const bool own = OwnClass(options.Kind);
  // The system draws a check box's text: its access key in the text's own notation.
  const std::string text = options.Kind == ControlKind::CheckBox && options.AccessKey
                               ? PrefixMarked(options.Text, options.AccessKey) : options.Text;
  // An edit keeps its text in the spelling of the call that made it: made wide, it holds the
  // characters of a path field (SetPathText) that the code page has not.
  const bool edit = options.Kind == ControlKind::Edit;
  HWND hwnd = edit ? CreateWindowExW(0, L"EDIT", nullptr, style, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top, parent, menu, instance_, nullptr)
                   : CreateWindowExA(0, kind.className, text.c_str(), style, r.left, r.top,
                                     r.right - r.left, r.bottom - r.top, parent, menu, instance_,
                                     own ? &control : nullptr);
  if (!hwnd) return nullptr;
  if (edit) SetWindowTextA(hwnd, text.c_str());
  if (!own) {
    control.hwnd = hwnd;
    // In the window's procedure slot rather than comctl32's subclass chain, which under Wine
    // asks the server for a window property three times per message: a run's progress sends
    // the label and the bar a dozen messages per update. Unicode like that chain, so that the
    // controls get the characters typed as they were.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    control.baseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildWindowProc)));
  }
  if (topLevel) {
    UseDpi(WindowDpi(hwnd));
    const SIZE outer = OuterSize(control);
    SetWindowPos(hwnd, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return hwnd;
}

SIZE Win32Toolkit::OuterSize(const Control& window) const {
  const auto style = static_cast<DWORD>(GetWindowLongA(window.hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongA(window.hwnd, GWL_EXSTYLE));
  const RECT layout = FrameAtDpi(style, exStyle, kLayoutDpi);
  const RECT now = FrameAtDpi(style, exStyle, dpi_);
  const Rect& b = window.Options.Bounds;
  return {Scale(b.Width - (layout.right - layout.left)) + (now.right - now.left),
          Scale(b.Height - (layout.bottom - layout.top)) + (now.bottom - now.top)};
}

void Win32Toolkit::FitToText(Control& control) {
  const std::string text = Text(control.Id);
  WindowDc screen(control.hwnd);
  Selection font(screen.dc(), FontOf(control));
  RECT extent{};
  DrawTextA(screen.dc(), text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SetWindowPos(control.hwnd, nullptr, 0, 0, extent.right, extent.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Toolkit::LayOut(const Control& container) {
  RECT client{};
  GetClientRect(container.hwnd, &client);
  const auto children = [&](Align alignment, auto place) {
    for (const Control& child : controls_) {
      // Hidden children take no room, whatever their parents show.
      if (!child.hwnd || child.Options.Parent != container.Id ||
          child.Options.Alignment != alignment || !child.Visible)
        continue;
      place(child);
    }
  };
  int top = 0;
  children(Align::Top, [&](const Control& child) {
    const int height = Scale(child.Options.Bounds.Height);
    SetWindowPos(child.hwnd, nullptr, 0, top, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    top += height;
  });
  children(Align::Client, [&](const Control& child) {
    SetWindowPos(child.hwnd, nullptr, 0, top, client.right, std::max<LONG>(0, client.bottom - top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

}  // namespace tk::win32
