// The faces we draw ourselves: the gradient panel, the link strip, the flat buttons, the
// labels and the picture box. Each draws into a buffer of its whole area.
#include "toolkit/win32/backend.h"
#include "toolkit/win32/dib.h"

namespace tk::win32 {
namespace {

// DT_NOPREFIX makes an ampersand print as itself. The area is taken by value because DrawTextA
// gets a writable pointer to it; the caller's rectangle stays as it was.
void DrawCaption(HDC dc, const std::string& text, RECT area, UINT format) {
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, format | DT_NOPREFIX);
}

// With an access key: its first place underlined.
void DrawCaption(HDC dc, const std::string& text, char accessKey, RECT area, UINT format) {
  // Zero means no access key: the plain overload then draws the text with its ampersands unmarked,
  // so nothing needs doubling.
  if (!accessKey) return DrawCaption(dc, text, area, format);
  const std::string marked = PrefixMarked(text, accessKey);
  DrawTextA(dc, marked.c_str(), static_cast<int>(marked.size()), &area, format);
}

}  // namespace

// Doubles each ampersand so that DrawTextA prints one, and puts a single ampersand before the
// first character that matches the key in either case. The key is expected as a capital letter,
// since the lower-case form is found by adding 32: "Copy & paste" with P becomes "Co&py && paste".
// Without a match nothing is underlined.
std::string PrefixMarked(const std::string& text, char accessKey) {
  std::string marked;
  bool underlined = false;
  for (char c : text) {
    if (c == '&') {
      marked += '&';
    } else if (!underlined && (c == accessKey || c == accessKey + ('a' - 'A'))) {
      marked += '&';
      underlined = true;
    }
    marked += c;
  }
  return marked;
}

// A control without a parent falls back to its own background. A parent other than a gradient
// panel contributes just its plain colour, not anything it has drawn on itself.
void Win32Toolkit::PaintParentBackground(const Control& control, HDC dc,
                                         const RECT& area) const {
  const Control* parent = Find(control.Options.Parent);
  if (!parent) {
    FillSolid(dc, area, ResolveColor(control.Background));
    return;
  }
  if (parent->Options.Kind != ControlKind::GradientPanel) {
    FillSolid(dc, area, ResolveColor(parent->Background));
    return;
  }
  // The panel's rows behind this control, counted from the panel's top.
  POINT origin{0, 0};
  // With the control 40 pixels below the panel's top and area.top 0, painting starts at gradient
  // row 40. The row count is the panel's full height, so the colours meet those around the
  // control.
  MapWindowPoints(control.hwnd, parent->hwnd, &origin, 1);
  RECT panel{};
  GetClientRect(parent->hwnd, &panel);
  PaintGradient(dc, area, origin.y + area.top, panel.bottom, ResolveColor(parent->GradientTop),
                ResolveColor(parent->GradientBottom));
}

// Area has to be the panel's whole client area: its height is the gradient's length, and
// PaintParentBackground computes the rows behind transparent children from the client height.
void Win32Toolkit::DrawGradientPanel(const Control& panel, HDC dc, const RECT& area) const {
  PaintGradient(dc, area, area.top, area.bottom - area.top, ResolveColor(panel.GradientTop),
                ResolveColor(panel.GradientBottom));
}

void Win32Toolkit::DrawLinkStrip(const Control& strip, HDC dc, const RECT& area) const {
  FillSolid(dc, area, ResolveColor(strip.Background));
  const std::string text = Text(strip.Id);
  Selection font(dc, FontOf(strip));
  SetBkMode(dc, TRANSPARENT);
  constexpr UINT kFormat = DT_CENTER | DT_TOP | DT_SINGLELINE;
  // The shadow goes down first, so that the text drawn next at the unshifted place covers it where
  // the two overlap.
  RECT shadow = area;
  OffsetRect(&shadow, Scale(1), Scale(1));
  ::SetTextColor(dc, ResolveColor(strip.ShadowColor));
  DrawCaption(dc, text, shadow, kFormat);
  ::SetTextColor(dc, ResolveColor(strip.TextColor));
  DrawCaption(dc, text, area, kFormat);
}

void Win32Toolkit::DrawButton(const Control& button, const DRAWITEMSTRUCT& item) const {
  RECT face = item.rcItem;
  // Declared before the font's guard, so it is destroyed after it: the old font is back in the DC
  // before the finished face is copied to item.hDC and the buffer is deleted.
  BufferedDc buffer(item.hDC, face);
  HDC dc = buffer.dc();
  FillSolid(dc, face, ResolveColor(button.Background));

  const bool pressed = item.itemState & ODS_SELECTED;
  const bool focused = item.itemState & ODS_FOCUS;
  const int line = Scale(1);
  // Flat: an edge only while the button is pressed, under the mouse or focused.
  if (pressed) {
    DrawScaledEdge(dc, face, EDGE_SUNKEN, line);
  } else if (button.hover || focused) {
    DrawScaledEdge(dc, face, EDGE_RAISED, line);
  }
  if (focused) {
    RECT frame = face;
    InflateRect(&frame, -2 * line, -2 * line);  // inside the edge of two lines
    // DrawScaledEdge has two bevels of this thickness. At a line of 2 the frame starts 4 pixels
    // in, and two nested one-pixel frames at 4 and 5 make it 2 pixels thick.
    for (int i = 0; i < line; ++i) {
      FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&frame, -1, -1);
    }
  }

  RECT caption = face;
  if (pressed) OffsetRect(&caption, line, line);
  Selection font(dc, FontOf(button));
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, item.itemState & ODS_DISABLED ? GetSysColor(COLOR_GRAYTEXT)
                                                   : ResolveColor(button.TextColor));
  DrawCaption(dc, Text(button.Id), button.Options.AccessKey, caption,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Win32Toolkit::DrawLabel(const Control& label, const DRAWITEMSTRUCT& item) const {
  const RECT area = item.rcItem;
  BufferedDc buffer(item.hDC, area);
  HDC dc = buffer.dc();
  // Transparency is painted, not left out: a new buffer holds nothing of the parent, so its
  // background has to be drawn again here.
  if (label.Options.Transparent) {
    PaintParentBackground(label, dc, area);
  } else {
    FillSolid(dc, area, ResolveColor(label.Background));
  }
  Selection font(dc, FontOf(label));
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, item.itemState & ODS_DISABLED ? GetSysColor(COLOR_GRAYTEXT)
                                                   : ResolveColor(label.TextColor));
  // One line; a text too long for the label ends in an ellipsis rather than a cut-off line.
  DrawCaption(dc, Text(label.Id), label.Options.AccessKey, area,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// The background is filled first, so places the handler leaves alone have a defined colour. The
// canvas lives on this stack frame, so the handler must not keep a reference to it.
void Win32Toolkit::DrawPaintBox(Control& box, HDC dc, const RECT& area) {
  FillSolid(dc, area, ResolveColor(box.Background));
  DcCanvas canvas(dc, area.right - area.left, area.bottom - area.top, dpi_);
  Call(box.On.Paint, canvas);
}

}  // namespace tk::win32
