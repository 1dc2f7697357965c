// Reading the layout of a Windows bitmap without decoding its pixels.
//
// Accepts a whole BMP file (14-byte file header starting with "BM") or the bitmap information
// and pixels alone, with a BITMAPCOREHEADER (12 bytes) or a BITMAPINFOHEADER (40 bytes, or one
// of its longer versions). Nothing for bytes that are no bitmap: an unknown header, a bad
// size, planes or bit count, or uncompressed pixels that do not fit in the bytes given. Empty
// bytes are no bitmap either; what an empty picture means is the caller's choice.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tk {

struct BitmapInfo {
  int Width = 0;
  int Height = 0;        // always positive
  bool TopDown = false;  // a negative height in the header: rows stored from the top
  int BitCount = 0;
  bool CoreHeader = false;      // BITMAPCOREHEADER: 3-byte colour-table entries
  std::size_t InfoOffset = 0;   // where the bitmap information starts: 0, or 14 after "BM"
  std::size_t PixelOffset = 0;  // where the pixels start
};

std::optional<BitmapInfo> ParseBitmapInfo(const std::string& bytes);

}  // namespace tk
