// Owners for GDI resources: every object created is deleted, every object selected into a
// device context is put back, every memory DC is released.
#pragma once

#include "toolkit/win32/windows_api.h"

#include "toolkit/toolkit.h"

namespace tk::win32 {

// An HFONT, HBRUSH, HPEN or HBITMAP that this owner deletes.
template <class Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(other.release()) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(Handle handle = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = handle;
  }
  Handle release() {
    Handle handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  Handle handle_ = nullptr;
};

// Selects an object into a DC for the lifetime of this guard.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (previous_) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// BeginPaint / EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { BeginPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() { EndPaint(window_, &paint_); }
  HDC dc() const { return paint_.hdc; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

// GetDC / ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An off-screen copy of an area of a DC, drawn in the target's coordinates and copied to the
// target in one step when this goes out of scope: painting without flicker. When no buffer
// can be made (an empty area, no memory), drawing goes straight to the target.
class BufferedDc {
 public:
  BufferedDc(HDC target, const RECT& area);
  BufferedDc(const BufferedDc&) = delete;
  BufferedDc& operator=(const BufferedDc&) = delete;
  ~BufferedDc();
  HDC dc() const { return buffer_ ? buffer_ : target_; }

 private:
  HDC target_;
  RECT area_;
  HDC buffer_ = nullptr;
  GdiObject<HBITMAP> bitmap_;
  HGDIOBJ previousBitmap_ = nullptr;
};

// The COLORREF of a toolkit colour, system colours resolved (toolkit/colors.h).
COLORREF ResolveColor(Color color);

void FillSolid(HDC dc, const RECT& area, COLORREF color);

// A 3-D edge (EDGE_RAISED, EDGE_SUNKEN) around area whose two bevels are each `line` pixels
// wide; at 1, exactly DrawEdge's.
void DrawScaledEdge(HDC dc, RECT area, UINT edge, int line);

// Rows [firstRow, firstRow + area height) of a vertical gradient over `rows` rows, painted into
// area; row i has c1 + i * (c2 - c1) / rows in each channel, truncated toward zero.
void PaintGradient(HDC dc, const RECT& area, int firstRow, int rows, COLORREF top,
                   COLORREF bottom);

}  // namespace tk::win32
