/*
 * Converts the package's records between structs and bytes, with ReadLe32 and WriteLe32
 * underneath. The design's 24 words go through one table of member pointers, so encoding and
 * decoding share a single order. Decoding a design starts from the values it already holds, which
 * is why InitialDesign has to fill it first. The decoders accept whatever numbers the bytes hold;
 * checking sizes is left to the caller.
 */
#include "package/records.h"

#include <cstring>

namespace sdf {

// Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by 24
// would not fit an int. The bytes D5 FC 01 00 give 130261, and FF FF FF FF gives -1.
std::int32_t ReadLe32(const std::uint8_t* bytes) {
  const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) |
                              static_cast<std::uint32_t>(bytes[1]) << 8 |
                              static_cast<std::uint32_t>(bytes[2]) << 16 |
                              static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(value);
}

void WriteLe32(std::uint8_t* bytes, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  bytes[0] = static_cast<std::uint8_t>(v);
  bytes[1] = static_cast<std::uint8_t>(v >> 8);
  bytes[2] = static_cast<std::uint8_t>(v >> 16);
  bytes[3] = static_cast<std::uint8_t>(v >> 24);
}

std::string StoredText(std::string bytes) {
  // Cutting happens after the full stored length was read, so five bytes "ab", zero, "cd" become
  // "ab".
  const auto zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

namespace {

// All 24 words in record order; the colour table below leaves out the two reserved ones.
constexpr std::uint32_t SdfDesign::*kWords[24] = {
    &SdfDesign::LinkColor,          &SdfDesign::LinkShadowColor,
    &SdfDesign::LinkTextColor,      &SdfDesign::PasswordLabelTextColor,
    &SdfDesign::PasswordEditColor,  &SdfDesign::PasswordEditTextColor,
    &SdfDesign::TargetLabelTextColor, &SdfDesign::TargetEditColor,
    &SdfDesign::TargetEditTextColor, &SdfDesign::StatusTextColor,
    &SdfDesign::GradientColor1,     &SdfDesign::GradientColor2,
    &SdfDesign::RichTextColor,      &SdfDesign::ProgressBarColor,
    &SdfDesign::BrowseButtonColor,  &SdfDesign::BrowseButtonTextColor,
    &SdfDesign::RevealButtonColor,  &SdfDesign::RevealButtonTextColor,
    &SdfDesign::Reserved72,         &SdfDesign::Reserved76,
    &SdfDesign::OkButtonColor,      &SdfDesign::OkButtonTextColor,
    &SdfDesign::ExitButtonColor,    &SdfDesign::ExitButtonTextColor,
};

// Needs exactly SdfDesignColorCount entries: the 24 words less the two reserved ones. A missing
// entry would compile and leave a null name at the end.
const SdfDesignColorField kColorFields[SdfDesignColorCount] = {
    {"LinkColor", &SdfDesign::LinkColor},
    {"LinkShadowColor", &SdfDesign::LinkShadowColor},
    {"LinkTextColor", &SdfDesign::LinkTextColor},
    {"PasswordLabelTextColor", &SdfDesign::PasswordLabelTextColor},
    {"PasswordEditColor", &SdfDesign::PasswordEditColor},
    {"PasswordEditTextColor", &SdfDesign::PasswordEditTextColor},
    {"TargetLabelTextColor", &SdfDesign::TargetLabelTextColor},
    {"TargetEditColor", &SdfDesign::TargetEditColor},
    {"TargetEditTextColor", &SdfDesign::TargetEditTextColor},
    {"StatusTextColor", &SdfDesign::StatusTextColor},
    {"GradientColor1", &SdfDesign::GradientColor1},
    {"GradientColor2", &SdfDesign::GradientColor2},
    {"RichTextColor", &SdfDesign::RichTextColor},
    {"ProgressBarColor", &SdfDesign::ProgressBarColor},
    {"BrowseButtonColor", &SdfDesign::BrowseButtonColor},
    {"BrowseButtonTextColor", &SdfDesign::BrowseButtonTextColor},
    {"RevealButtonColor", &SdfDesign::RevealButtonColor},
    {"RevealButtonTextColor", &SdfDesign::RevealButtonTextColor},
    {"OkButtonColor", &SdfDesign::OkButtonColor},
    {"OkButtonTextColor", &SdfDesign::OkButtonTextColor},
    {"ExitButtonColor", &SdfDesign::ExitButtonColor},
    {"ExitButtonTextColor", &SdfDesign::ExitButtonTextColor},
};

}  // namespace

SdfDesign InitialDesign() {
  // The braces zero the reserved words and bytes too, which are not set below but are written out
  // by EncodeDesign.
  SdfDesign d{};
  d.LinkColor = 0;
  d.LinkShadowColor = 0xFFFFFF;
  // Red is the low byte, so 0xFF is red, 0xFFFF yellow, 0x8000 dark green and 0xFF0000 blue.
  d.LinkTextColor = 0xFF;
  d.PasswordLabelTextColor = 0xFF;
  d.PasswordEditColor = 0xFFFF;
  d.PasswordEditTextColor = 0;
  d.TargetLabelTextColor = 0xFF;
  d.TargetEditColor = 0x8000;
  d.TargetEditTextColor = 0xFFFFFF;
  d.StatusTextColor = 0;
  d.GradientColor1 = 0xFFFFFF;
  d.GradientColor2 = 0;
  d.RichTextColor = 0x808080;
  d.ProgressBarColor = 0xFF0000;
  d.BrowseButtonColor = 0x800000;
  d.BrowseButtonTextColor = 0xFFFFFF;
  d.RevealButtonColor = 0xFF0000;
  d.RevealButtonTextColor = 0xFFFFFF;
  d.OkButtonColor = 0xFF0000;
  d.OkButtonTextColor = 0xFFFFFF;
  d.ExitButtonColor = 0xFF0000;
  d.ExitButtonTextColor = 0xFFFFFF;
  d.Language = 0;
  return d;
}

void EncodeDesign(const SdfDesign& design, std::uint8_t* bytes100) {
  for (int i = 0; i < 24; ++i) {
    // Word i sits at byte 4 * i, so the table's order is the file format: entry 18 lands at 72,
    // which is Reserved72.
    WriteLe32(bytes100 + 4 * i, static_cast<std::int32_t>(design.*kWords[i]));
  }
  bytes100[96] = design.Language;
  std::memcpy(bytes100 + 97, design.Reserved97, 3);
}

void DecodeDesign(const std::uint8_t* bytes, std::int32_t count, SdfDesign& design) {
  std::uint8_t record[SdfDesignSize];
  // The current design is encoded first and the new bytes are copied over it, so a record may stop
  // in the middle of a word. With count 10 the first two colours are replaced, and LinkTextColor
  // gets new low two bytes but keeps its upper two.
  EncodeDesign(design, record);
  if (count > SdfDesignSize) count = SdfDesignSize;
  // A count of zero or less, as after a failed read, leaves the design as it was.
  if (count > 0) std::memcpy(record, bytes, static_cast<std::size_t>(count));
  for (int i = 0; i < 24; ++i) {
    design.*kWords[i] = static_cast<std::uint32_t>(ReadLe32(record + 4 * i));
  }
  design.Language = record[96];
  std::memcpy(design.Reserved97, record + 97, 3);
}

const SdfDesignColorField* DesignColorFields() { return kColorFields; }

// Needs 16 readable bytes. The sizes are signed and may come out negative, so check them before
// use.
SdfEntryHeader DecodeEntryHeader(const std::uint8_t* bytes16) {
  SdfEntryHeader h;
  h.PackedSize = ReadLe32(bytes16);
  h.UnpackedSize = ReadLe32(bytes16 + 4);
  h.StoredSize = ReadLe32(bytes16 + 8);
  h.RunAfterExtract = bytes16[12];
  std::memcpy(h.Reserved, bytes16 + 13, 3);
  return h;
}

void EncodeEntryHeader(const SdfEntryHeader& header, std::uint8_t* bytes16) {
  WriteLe32(bytes16, header.PackedSize);
  WriteLe32(bytes16 + 4, header.UnpackedSize);
  WriteLe32(bytes16 + 8, header.StoredSize);
  // One flag byte and three reserved bytes complete the 16; the reserved ones are carried through
  // so that a decoded header encodes to the same bytes.
  bytes16[12] = header.RunAfterExtract;
  std::memcpy(bytes16 + 13, header.Reserved, 3);
}

std::int64_t MaxInflatedSize(std::int64_t compressedSize) {
  // The 64-bit product cannot overflow for a 32-bit size. Ten bytes allow 10 * 1032 + 1024 =
  // 11,344.
  return compressedSize * 1032 + 1024;
}

}  // namespace sdf
