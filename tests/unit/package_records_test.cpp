/*
 * Checks the byte layout of the design record and the entry header by encoding known values and
 * reading the words back at literal offsets, and by decoding hand-written bytes. Decoding a design
 * writes over a struct the caller has already filled, so a record cut short leaves the other
 * values standing. An entry header must come back byte for byte after a decode and an encode.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "package/records.h"

namespace sdf {
namespace {

TEST(PackageRecords, InitialDesignLaysOutEveryFieldAtItsOffset) {
  struct Field {
    int Offset;
    std::uint32_t Value;
  };
  // Colours the window shows before a record is read, by their place in the record.
  const Field fields[] = {{0, 0},         {4, 0xFFFFFF},  {8, 0xFF},      {12, 0xFF},
                          {16, 0xFFFF},   {20, 0},        {24, 0xFF},     {28, 0x8000},
                          {32, 0xFFFFFF}, {40, 0xFFFFFF}, {44, 0},        {48, 0x808080},
                          {52, 0xFF0000}, {56, 0x800000}, {60, 0xFFFFFF}, {80, 0xFF0000},
                          {84, 0xFFFFFF}, {88, 0xFF0000}, {92, 0xFFFFFF}};
  std::uint8_t bytes[SdfDesignSize];
  EncodeDesign(InitialDesign(), bytes);
  for (const Field& f : fields) {
    EXPECT_EQ(static_cast<std::uint32_t>(ReadLe32(bytes + f.Offset)), f.Value) << "offset " << f.Offset;
  }
  EXPECT_EQ(bytes[96], 0);
}

TEST(PackageRecords, ColourTableNamesEachWordOnceInRecordOrder) {
  SdfDesign design{};
  const SdfDesignColorField* fields = DesignColorFields();
  // A different value for each colour makes swapped words show: entries 0 to 17 fill offsets 0 to
  // 68, and entry 18 lands at 80 because the words at 72 and 76 lie between.
  for (std::size_t i = 0; i < SdfDesignColorCount; ++i) design.*fields[i].Member = 0x1000 + i;
  std::uint8_t bytes[SdfDesignSize];
  EncodeDesign(design, bytes);
  EXPECT_EQ(ReadLe32(bytes + 0), 0x1000);
  EXPECT_EQ(ReadLe32(bytes + 68), 0x1000 + 17);  // RevealButtonTextColor
  EXPECT_EQ(ReadLe32(bytes + 72), 0);            // reserved words are not colours
  EXPECT_EQ(ReadLe32(bytes + 76), 0);
  EXPECT_EQ(ReadLe32(bytes + 80), 0x1000 + 18);  // OkButtonColor
  EXPECT_EQ(ReadLe32(bytes + 92), 0x1000 + 21);
  EXPECT_STREQ(fields[9].Name, "StatusTextColor");
}

TEST(PackageRecords, ShortDesignChangesOnlyTheBytesRead) {
  std::uint8_t bytes[SdfDesignSize];
  std::memset(bytes, 0x11, sizeof bytes);
  SdfDesign design = InitialDesign();
  // Ten bytes are two whole words and the low half of the third, at offset 8: its initial
  // 0x000000FF becomes 0x00001111, the upper two bytes staying zero.
  DecodeDesign(bytes, 10, design);
  EXPECT_EQ(design.LinkColor, 0x11111111u);
  EXPECT_EQ(design.LinkShadowColor, 0x11111111u);
  EXPECT_EQ(design.LinkTextColor, 0x1111u);  // low two bytes read over 0x000000FF
  EXPECT_EQ(design.PasswordLabelTextColor, 0xFFu);
  EXPECT_EQ(design.Language, 0);

  bytes[96] = 1;
  DecodeDesign(bytes, SdfDesignSize, design);
  EXPECT_EQ(design.Language, 1);
  EXPECT_EQ(design.ExitButtonTextColor, 0x11111111u);
}

TEST(PackageRecords, EntryHeaderIsLittleEndianWithTheRunMarkAtTwelve) {
  // The second word is 0xF4 + 1 * 256 = 500. The three 9s behind the run mark must survive the
  // round trip too, since all 16 bytes are compared.
  const std::uint8_t bytes[16] = {0x78, 0, 0, 0, 0xF4, 1, 0, 0, 0x80, 0, 0, 0, 1, 9, 9, 9};
  const SdfEntryHeader h = DecodeEntryHeader(bytes);
  EXPECT_EQ(h.PackedSize, 120);
  EXPECT_EQ(h.UnpackedSize, 500);
  EXPECT_EQ(h.StoredSize, 128);
  EXPECT_EQ(h.RunAfterExtract, 1);
  EXPECT_TRUE(IsPacked(h));
  std::uint8_t again[16];
  EncodeEntryHeader(h, again);
  EXPECT_EQ(std::memcmp(bytes, again, 16), 0);

  const std::uint8_t negative[4] = {0xF0, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ReadLe32(negative), -16);
  EXPECT_FALSE(IsPacked(SdfEntryHeader{100, 100, 112, 0, {}}));
}

}  // namespace
}  // namespace sdf
