// The fixed records of a package and their little-endian byte layout.
//
// Records are decoded from and encoded to bytes field by field, so that the layout does not
// depend on the compiler's struct packing or on the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sdf {

constexpr std::int32_t SdfMagicArchive = 130261;
constexpr std::int32_t SdfMagicSetup = 920463;

std::int32_t ReadLe32(const std::uint8_t* bytes);
void WriteLe32(std::uint8_t* bytes, std::int32_t value);

// A stored text (an entry's decrypted name, the trailer's address, caption and notice): its
// bytes up to the first zero byte, all of them when there is none.
std::string StoredText(std::string bytes);

// The window's appearance. Colours are 0x00BBGGRR; a value with the top bit set names a system
// colour by its low byte.
struct SdfDesign {
  std::uint32_t LinkColor;
  std::uint32_t LinkShadowColor;
  std::uint32_t LinkTextColor;
  std::uint32_t PasswordLabelTextColor;
  std::uint32_t PasswordEditColor;
  std::uint32_t PasswordEditTextColor;
  std::uint32_t TargetLabelTextColor;
  std::uint32_t TargetEditColor;
  std::uint32_t TargetEditTextColor;
  std::uint32_t StatusTextColor;
  std::uint32_t GradientColor1;
  std::uint32_t GradientColor2;
  std::uint32_t RichTextColor;
  std::uint32_t ProgressBarColor;
  std::uint32_t BrowseButtonColor;
  std::uint32_t BrowseButtonTextColor;
  std::uint32_t RevealButtonColor;
  std::uint32_t RevealButtonTextColor;
  std::uint32_t Reserved72;
  std::uint32_t Reserved76;
  std::uint32_t OkButtonColor;
  std::uint32_t OkButtonTextColor;
  std::uint32_t ExitButtonColor;
  std::uint32_t ExitButtonTextColor;
  std::uint8_t Language;  // 0 German, 1 English
  std::uint8_t Reserved97[3];
};

constexpr std::int32_t SdfDesignSize = 100;

// The values a design holds before a package's record is read over it. StatusTextColor is
// black, RevealButtonColor blue and RevealButtonTextColor white, like the other buttons; they
// only show after a short read.
SdfDesign InitialDesign();

// Lays count bytes (at most SdfDesignSize) over design, byte for byte from offset 0: a short
// record changes only the bytes it holds, the rest keep their values.
void DecodeDesign(const std::uint8_t* bytes, std::int32_t count, SdfDesign& design);
void EncodeDesign(const SdfDesign& design, std::uint8_t* bytes100);

// The colour fields by name, in record order (the two reserved words excluded), for tools that
// print or set them.
struct SdfDesignColorField {
  const char* Name;
  std::uint32_t SdfDesign::*Member;
};
constexpr std::size_t SdfDesignColorCount = 22;
const SdfDesignColorField* DesignColorFields();

// The header in front of every stored stream (body entries, picture, rich text).
struct SdfEntryHeader {
  std::int32_t PackedSize = 0;
  std::int32_t UnpackedSize = 0;
  std::int32_t StoredSize = 0;
  std::uint8_t RunAfterExtract = 0;
  std::uint8_t Reserved[3] = {0, 0, 0};
};

constexpr std::int32_t SdfEntryHeaderSize = 16;

SdfEntryHeader DecodeEntryHeader(const std::uint8_t* bytes16);
void EncodeEntryHeader(const SdfEntryHeader& header, std::uint8_t* bytes16);

// The data is a zlib stream exactly when the two sizes differ.
inline bool IsPacked(const SdfEntryHeader& header) {
  return header.PackedSize != header.UnpackedSize;
}

// The most that compressedSize bytes of zlib data can inflate to (deflate's limit is 1032:1,
// plus room for a tiny stream). A stated UnpackedSize beyond it cannot be honest.
std::int64_t MaxInflatedSize(std::int64_t compressedSize);

}  // namespace sdf
