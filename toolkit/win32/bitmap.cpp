/*
 * Turns the bytes of a bitmap into a form GDI can draw, and draws it on a device context.
 * LoadBitmap splits the bytes into a header part and a pixel part, and the DibBitmap it returns
 * holds its own copies of both. DcCanvas places such a bitmap at the layout's scale; both of its
 * drawing calls end in DibBitmap::DrawTo, which leaves the stretch mode to its caller.
 */
#include "toolkit/win32/dib.h"

#include <cstring>
#include <string>

#include "toolkit/bitmap_info.h"
#include "toolkit/win32/backend.h"
#include "toolkit/win32/dpi.h"

namespace tk::win32 {
namespace {

// Copying into 32-bit words gives the alignment that DrawTo's cast to BITMAPINFO needs. The size
// rounds up and the tail stays zero: 5 bytes become 2 words.
std::vector<std::uint32_t> Words(const char* bytes, std::size_t size) {
  std::vector<std::uint32_t> words((size + 3) / 4, 0);
  if (size) std::memcpy(words.data(), bytes, size);
  return words;
}

constexpr std::size_t kSizeImageOffset = 20;  // biSizeImage in BITMAPINFOHEADER and later

}  // namespace

DibBitmap::DibBitmap(int width, int height, std::vector<std::uint32_t> info,
                     std::vector<std::uint32_t> bits)
    : width_(width), height_(height), info_(std::move(info)), bits_(std::move(bits)) {}

void DibBitmap::DrawTo(HDC dc, int left, int top, int width, int height) const {
  if (width_ == 0 || height_ == 0) return;
  StretchDIBits(dc, left, top, width, height, 0, 0, width_, height_, bits_.data(),
                reinterpret_cast<const BITMAPINFO*>(info_.data()), DIB_RGB_COLORS, SRCCOPY);
}

int DcCanvas::Scaled(int length) const { return ScaleToDpi(length, dpi_); }

void DcCanvas::Draw(const Bitmap& bitmap, int left, int top) {
  const auto* dib = dynamic_cast<const DibBitmap*>(&bitmap);
  if (!dib) return;
  const Rect target{left, top, Scaled(dib->Width()), Scaled(dib->Height())};
  // At an unchanged size no stretch mode is needed. At 144 dpi a width of 100 becomes 150 and
  // takes the HALFTONE path.
  if (target.Width == dib->Width() && target.Height == dib->Height()) {
    dib->DrawTo(dc_, left, top, target.Width, target.Height);
  } else {
    DrawStretched(bitmap, target);
  }
}

void DcCanvas::DrawStretched(const Bitmap& bitmap, const Rect& target) {
  const auto* dib = dynamic_cast<const DibBitmap*>(&bitmap);
  if (!dib) return;
  const int previous = SetStretchBltMode(dc_, HALFTONE);
  SetBrushOrgEx(dc_, 0, 0, nullptr);  // HALFTONE needs the brush origin reset after the mode
  dib->DrawTo(dc_, target.Left, target.Top, target.Width, target.Height);
  SetStretchBltMode(dc_, previous);
}

std::unique_ptr<Bitmap> Win32Toolkit::LoadBitmap(const std::string& bytes) {
  if (bytes.empty()) return std::make_unique<DibBitmap>();
  const std::optional<BitmapInfo> layout = ParseBitmapInfo(bytes);
  if (!layout) return nullptr;
  std::string info = bytes.substr(layout->InfoOffset, layout->PixelOffset - layout->InfoOffset);
  const std::size_t pixels = bytes.size() - layout->PixelOffset;
  // GDI reads compressed pixels up to biSizeImage: make it what is really there.
  if (!layout->CoreHeader) {
    const auto size = static_cast<std::uint32_t>(pixels);
    // Low byte first, as the header stores it: 1000 (0x3E8) becomes E8 03 00 00. A core header has
    // no such field.
    for (int i = 0; i < 4; ++i) info[kSizeImageOffset + i] = static_cast<char>(size >> (8 * i));
  }
  return std::make_unique<DibBitmap>(layout->Width, layout->Height,
                                     Words(info.data(), info.size()),
                                     Words(bytes.data() + layout->PixelOffset, pixels));
}

}  // namespace tk::win32
