/*
 * Provides the off-screen buffer and the fills, edges and gradients that the controls' faces are
 * built from. Painting code draws through the buffer's DC, and its destructor copies the result to
 * the target, so objects selected into that DC must be put back before then. Gradients are made of
 * one solid fill per row, and each fill restores the DC's background colour.
 */
#include "toolkit/win32/gdi.h"

#include "toolkit/colors.h"

namespace tk::win32 {

BufferedDc::BufferedDc(HDC target, const RECT& area) : target_(target), area_(area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  bitmap_.reset(CreateCompatibleBitmap(target, width, height));
  if (!bitmap_) return;
  buffer_ = CreateCompatibleDC(target);
  if (!buffer_) return;
  previousBitmap_ = SelectObject(buffer_, bitmap_.get());
  // Maps the area's corner to the bitmap's first pixel: for an area at (10, 20), drawing at (10,
  // 20) lands on pixel (0, 0).
  SetWindowOrgEx(buffer_, area.left, area.top, nullptr);
}

BufferedDc::~BufferedDc() {
  if (!buffer_) return;
  BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
         buffer_, area_.left, area_.top, SRCCOPY);
  SelectObject(buffer_, previousBitmap_);
  DeleteDC(buffer_);
}

COLORREF ResolveColor(Color color) {
  return IsSystemColor(color) ? GetSysColor(SystemColorIndex(color)) : RgbOf(color);
}

void FillSolid(HDC dc, const RECT& area, COLORREF color) {
  // An opaque empty text output fills with the background colour and needs no brush.
  const COLORREF previous = SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
  SetBkColor(dc, previous);
}

void DrawScaledEdge(HDC dc, RECT area, UINT edge, int line) {
  if (line <= 1) {
    DrawEdge(dc, &area, edge, BF_RECT);
    return;
  }
  // BF_ADJUST shrinks the area after each ring. At a line of 2, two outer rings are followed by
  // two inner ones, 4 pixels in all.
  for (const UINT bevel : {edge & BDR_OUTER, edge & BDR_INNER}) {
    for (int i = 0; i < line; ++i) DrawEdge(dc, &area, bevel, BF_RECT | BF_ADJUST);
  }
}

void PaintGradient(HDC dc, const RECT& area, int firstRow, int rows, COLORREF top,
                   COLORREF bottom) {
  if (rows <= 0) return;
  // Multiplying before dividing keeps the steps fine: from 0 to 255 over 100 rows, row 50 gets
  // 12750 / 100 = 127.
  const auto channel = [rows](int c1, int c2, int row) { return c1 + row * (c2 - c1) / rows; };
  RECT band = area;
  for (int y = area.top; y < area.bottom; ++y) {
    const int row = firstRow + (y - area.top);
    band.top = y;
    band.bottom = y + 1;
    FillSolid(dc, band,
              RGB(channel(GetRValue(top), GetRValue(bottom), row),
                  channel(GetGValue(top), GetGValue(bottom), row),
                  channel(GetBValue(top), GetBValue(bottom), row)));
  }
}

}  // namespace tk::win32
