// Texts, colours, fonts, state and the content of controls. A call naming an unknown or
// destroyed control, or a control of another kind, does nothing.
#include <algorithm>

#include "toolkit/win32/backend.h"

namespace tk::win32 {
namespace {

bool Is(const Control* control, ControlKind kind) {
  return control && control->Options.Kind == kind;
}

void Repaint(const Control& control) { InvalidateRect(control.hwnd, nullptr, TRUE); }

// EM_STREAMIN reads the document through this callback, from memory.
struct MemoryReader {
  const std::string& bytes;
  std::size_t at = 0;
};

DWORD CALLBACK ReadChunk(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto& reader = *reinterpret_cast<MemoryReader*>(cookie);
  const std::size_t count = std::min(static_cast<std::size_t>(wanted),
                                     reader.bytes.size() - reader.at);
  reader.bytes.copy(reinterpret_cast<char*>(buffer), count, reader.at);
  reader.at += count;
  *given = static_cast<LONG>(count);
  return 0;
}

}  // namespace

void Win32Toolkit::SetText(ControlId id, const std::string& text) {
  Control* control = Find(id);
  if (!control) return;
  if (Is(control, ControlKind::Label)) {
    // Kept as the window's text without the static control's own handling, which paints the
    // label at once: the repaint below is then its one paint. Under Wine a paint is a dozen
    // server calls, and a run's status line changes at every update.
    DefWindowProcA(control->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  } else {
    SetWindowTextA(control->hwnd, text.c_str());
  }
  if (Is(control, ControlKind::Label) && control->Options.AutoSize) FitToText(*control);
  // A window's text is its caption, which the system draws: its client area stays as it was.
  if (!Is(control, ControlKind::Window)) Repaint(*control);
}

std::string Win32Toolkit::Text(ControlId id) const {
  const Control* control = Find(id);
  if (!control) return {};
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control->hwnd)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextA(control->hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Win32Toolkit::SetPathText(ControlId id, const std::string& path) {
  Control* control = Find(id);
  if (!control || !paths_.Shown) return SetText(id, path);
  const std::string shown = paths_.Shown(path);
  std::wstring wide(shown.size() + 1, L'\0');  // a UTF-8 byte at most one character
  const int size = static_cast<int>(wide.size());
  if (MultiByteToWideChar(CP_UTF8, 0, shown.c_str(), -1, wide.data(), size) <= 0) {
    wide[0] = L'\0';
  }
  SetWindowTextW(control->hwnd, wide.c_str());
  Repaint(*control);
}

std::string Win32Toolkit::PathText(ControlId id) const {
  const Control* control = Find(id);
  if (!control || !paths_.Program) return Text(id);
  std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(control->hwnd)) + 1, L'\0');
  const int length = GetWindowTextW(control->hwnd, wide.data(), static_cast<int>(wide.size()));
  const int size = length <= 0 ? 0
                                : WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0,
                                                      nullptr, nullptr);
  std::string shown(static_cast<std::size_t>(size), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, shown.data(), size, nullptr, nullptr);
  }
  std::string path;
  return paths_.Program(shown, path) ? path : std::string();
}

void Win32Toolkit::SetColor(ControlId id, Color background) {
  Control* control = Find(id);
  if (!control) return;
  control->Background = background;
  const COLORREF resolved = ResolveColor(background);
  switch (control->Options.Kind) {
    case ControlKind::Edit: control->brush.reset(CreateSolidBrush(resolved)); break;
    case ControlKind::ProgressBar: SendMessageA(control->hwnd, PBM_SETBKCOLOR, 0, resolved); break;
    case ControlKind::RichText:
      SendMessageA(control->hwnd, EM_SETBKGNDCOLOR, 0, resolved);
      break;
    default: break;
  }
  Repaint(*control);
}

void Win32Toolkit::SetTextColor(ControlId id, Color text) {
  Control* control = Find(id);
  if (!control) return;
  control->TextColor = text;
  if (Is(control, ControlKind::RichText)) {
    // The colour of text that the document does not colour itself.
    CHARFORMAT2A format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ResolveColor(text);
    SendMessageA(control->hwnd, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  }
  Repaint(*control);
}

void Win32Toolkit::SetShadowColor(ControlId id, Color shadow) {
  Control* control = Find(id);
  if (!Is(control, ControlKind::LinkStrip)) return;
  control->ShadowColor = shadow;
  Repaint(*control);
}

void Win32Toolkit::SetGradient(ControlId id, Color top, Color bottom) {
  Control* control = Find(id);
  if (!Is(control, ControlKind::GradientPanel)) return;
  control->GradientTop = top;
  control->GradientBottom = bottom;
  // Transparent children show the gradient too.
  RedrawWindow(control->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Win32Toolkit::SetBarColor(ControlId id, Color bar) {
  Control* control = Find(id);
  if (Is(control, ControlKind::ProgressBar))
    SendMessageA(control->hwnd, PBM_SETBARCOLOR, 0, ResolveColor(bar));
}

void Win32Toolkit::SetProgress(ControlId id, int position) {
  Control* control = Find(id);
  if (Is(control, ControlKind::ProgressBar))
    SendMessageA(control->hwnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void Win32Toolkit::SetBold(ControlId id, bool bold) {
  Control* control = Find(id);
  if (!control) return;
  control->Bold = bold;
  ApplyFont(*control);
  if (Is(control, ControlKind::Label) && control->Options.AutoSize) FitToText(*control);
  Repaint(*control);
}

void Win32Toolkit::SetVisible(ControlId id, bool visible) {
  Control* control = Find(id);
  if (!control) return;
  control->Visible = visible;
  ShowWindow(control->hwnd, visible ? SW_SHOW : SW_HIDE);
  if (control->Options.Alignment == Align::None) return;
  if (const Control* parent = Find(control->Options.Parent)) LayOut(*parent);
}

void Win32Toolkit::SetEnabled(ControlId id, bool enabled) {
  Control* control = Find(id);
  if (!control) return;
  control->Enabled = enabled;
  EnableWindow(control->hwnd, enabled);
}

bool Win32Toolkit::Enabled(ControlId id) const {
  HWND hwnd = Handle(id);
  return hwnd && IsWindowEnabled(hwnd);
}

void Win32Toolkit::SetFocus(ControlId id) {
  Control* control = Find(id);
  if (!control) return;
  // A window that is not shown yet gets the focus onto this control when it is activated;
  // focusing now would activate the hidden window.
  RememberFocus(*control);
  if (IsWindowVisible(GetAncestor(control->hwnd, GA_ROOT))) ::SetFocus(control->hwnd);
}

void Win32Toolkit::Invalidate(ControlId id) {
  if (const Control* control = Find(id)) Repaint(*control);
}

void Win32Toolkit::SetPasswordChar(ControlId id, char mask) {
  Control* control = Find(id);
  if (!Is(control, ControlKind::Edit)) return;
  SendMessageA(control->hwnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(mask), 0);
  Repaint(*control);
}

void Win32Toolkit::LoadRichText(ControlId id, const std::string& rtf) {
  Control* control = Find(id);
  if (!Is(control, ControlKind::RichText)) return;
  MemoryReader reader{rtf};
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&reader), 0, ReadChunk};
  SendMessageA(control->hwnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

void Win32Toolkit::SetCaret(ControlId id, int position) {
  Control* control = Find(id);
  if (!Is(control, ControlKind::RichText)) return;
  CHARRANGE caret{position, position};
  SendMessageA(control->hwnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
}

}  // namespace tk::win32
