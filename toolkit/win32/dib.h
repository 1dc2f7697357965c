// Bitmaps as device-independent bits drawn with StretchDIBits, and the canvas that draws them.
#pragma once

#include "toolkit/win32/windows_api.h"

#include <cstdint>
#include <vector>

#include "toolkit/toolkit.h"

namespace tk::win32 {

// The bitmap information (header and colour table, as in the file) and the pixels, each kept
// in 32-bit words as GDI wants them aligned. Default: the empty 0 x 0 bitmap, which draws
// nothing.
class DibBitmap final : public Bitmap {
 public:
  DibBitmap() = default;
  DibBitmap(int width, int height, std::vector<std::uint32_t> info,
            std::vector<std::uint32_t> bits);
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // The whole bitmap into the rectangle (left, top, width, height) of dc.
  void DrawTo(HDC dc, int left, int top, int width, int height) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> info_;
  std::vector<std::uint32_t> bits_;
};

// A canvas over a DC of the given size at a dpi; the DC's bounds clip what is drawn. Bitmaps
// not made by this backend are not drawn.
class DcCanvas final : public Canvas {
 public:
  DcCanvas(HDC dc, int width, int height, int dpi)
      : dc_(dc), width_(width), height_(height), dpi_(dpi) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int Scaled(int length) const override;
  void Draw(const Bitmap& bitmap, int left, int top) override;
  void DrawStretched(const Bitmap& bitmap, const Rect& target) override;

 private:
  HDC dc_;
  int width_;
  int height_;
  int dpi_;
};

}  // namespace tk::win32
