/*
 * Finds where a bitmap's pixels start and whether they fit, reading header fields only. An
 * optional file header is stepped over, then the size field of the information header picks one of
 * two branches. Each branch fills in the dimensions and moves the end of the colour table forward,
 * and the shared tail checks the pixel offset and the row data against that end and the length of
 * the input. Any check that fails gives nullopt, so no partly filled result gets out.
 */
#include "toolkit/bitmap_info.h"

#include <cstdint>
#include <limits>

namespace tk {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

// Little-endian, with no bounds check: callers test the length first. The casts keep bytes from
// 0x80 up from being sign-extended; 0x34 0x12 gives 0x1234.
std::uint32_t U16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// BITMAPINFOHEADER and the V2 to V5 headers that extend it.
bool IsInfoHeaderSize(std::uint32_t size) {
  return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

bool CompressionFits(std::uint32_t compression, int bitCount, bool topDown) {
  switch (compression) {
    case kRgb: return true;
    case kRle8: return bitCount == 8 && !topDown;
    case kRle4: return bitCount == 4 && !topDown;
    case kBitfields: return bitCount == 16 || bitCount == 32;
    default: return false;  // JPEG and PNG payloads are not for drawing
  }
}

}  // namespace

std::optional<BitmapInfo> ParseBitmapInfo(const std::string& bytes) {
  BitmapInfo info;
  std::uint32_t fileOffBits = 0;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    // The two letters settle the choice: read as a header size, their low half would be 0x4D42,
    // which no accepted header has.
    if (bytes.size() < kFileHeaderSize) return std::nullopt;
    info.InfoOffset = kFileHeaderSize;
    fileOffBits = U32(bytes, 10);
  }
  const std::size_t at = info.InfoOffset;
  if (bytes.size() < at + 4) return std::nullopt;
  const std::uint32_t headerSize = U32(bytes, at);
  if (headerSize != kCoreHeaderSize && !IsInfoHeaderSize(headerSize)) return std::nullopt;
  // Covers every fixed offset read below: the core branch reads up to byte 12 of the header, the
  // other up to byte 36.
  if (bytes.size() < at + headerSize) return std::nullopt;

  std::uint64_t colours = 0;
  // Kept in 64 bits because a colour count near 2^32 times 4 would wrap in 32 bits and slip past
  // the offset check.
  std::uint64_t tableEnd = at + headerSize;
  std::uint32_t compression = kRgb;
  if (headerSize == kCoreHeaderSize) {
    info.CoreHeader = true;
    info.Width = static_cast<int>(U16(bytes, at + 4));
    info.Height = static_cast<int>(U16(bytes, at + 6));
    info.BitCount = static_cast<int>(U16(bytes, at + 10));
    if (U16(bytes, at + 8) != 1 || info.Width == 0 || info.Height == 0) return std::nullopt;
    if (info.BitCount != 1 && info.BitCount != 4 && info.BitCount != 8 && info.BitCount != 24)
      return std::nullopt;
    // This header has no colour count, so the table is full: 8 bits in a file end it at 14 + 12 +
    // 256 * 3 = 794.
    if (info.BitCount <= 8) colours = 1u << info.BitCount;
    tableEnd += colours * 3;
  } else {
    const auto width = static_cast<std::int32_t>(U32(bytes, at + 4));
    const auto height = static_cast<std::int32_t>(U32(bytes, at + 8));
    info.BitCount = static_cast<int>(U16(bytes, at + 14));
    compression = U32(bytes, at + 16);
    const std::uint32_t coloursUsed = U32(bytes, at + 32);
    // The smallest 32-bit value is refused because negating it below would overflow.
    if (U16(bytes, at + 12) != 1 || width <= 0 || height == 0 ||
        height == std::numeric_limits<std::int32_t>::min())
      return std::nullopt;
    info.Width = width;
    info.TopDown = height < 0;
    info.Height = info.TopDown ? -height : height;
    switch (info.BitCount) {
      case 1:
      case 4:
      case 8:
      case 16:
      case 24:
      case 32: break;
      default: return std::nullopt;
    }
    if (!CompressionFits(compression, info.BitCount, info.TopDown)) return std::nullopt;
    if (info.BitCount <= 8) {
      const std::uint32_t most = 1u << info.BitCount;
      if (coloursUsed > most) return std::nullopt;
      // Zero stands for a full table, 16 entries at 4 bits.
      colours = coloursUsed == 0 ? most : coloursUsed;
    } else {
      colours = coloursUsed;  // an optional palette for display on paletted screens
    }
    // The plain 40-byte header keeps its three channel masks in front of the colour table.
    if (headerSize == kInfoHeaderSize && compression == kBitfields) tableEnd += 12;
    tableEnd += colours * 4;
  }

  const std::uint64_t pixelOffset = fileOffBits != 0 ? fileOffBits : tableEnd;
  // A gap after the table is allowed, an offset into the headers or table is not.
  if (pixelOffset < tableEnd || pixelOffset > bytes.size()) return std::nullopt;
  info.PixelOffset = static_cast<std::size_t>(pixelOffset);

  // Run-length rows vary in size, so for them only the offset is checked.
  if (compression == kRgb || compression == kBitfields) {
    // Rows are padded to whole 32-bit words.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(info.Width) * static_cast<std::uint64_t>(info.BitCount) + 31) /
        32 * 4;
    // Width is at least 1, so the stride is at least 4 and the division is sound. Three pixels at
    // 24 bits take (72 + 31) / 32 * 4 = 12 bytes a row.
    if ((bytes.size() - info.PixelOffset) / stride < static_cast<std::uint64_t>(info.Height))
      return std::nullopt;
  }
  return info;
}

}  // namespace tk
