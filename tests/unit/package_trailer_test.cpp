/*
 * Builds packages in memory and reads their trailer backwards from the end of the file: magic,
 * design, picture, rich text, link address, link caption, notice, then password digest and body
 * size. Each block or text reader leaves a tail, the distance from the file's end to the start of
 * its data, where the next one goes on, so their order is fixed. Sizes and lengths that cannot fit
 * raise EFailure, while a block that is too large, fails to inflate or breaks the rich text bounds
 * is left out and the later readers still work.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/password.h"
#include "package/failure.h"
#include "package/rich_text_bounds.h"
#include "package/trailer.h"
#include "streams/zlib_stream.h"
#include "tests/support/package_builder.h"

namespace sdf {
namespace {

using test::MemoryStreamOf;
using test::PackageBuilder;
using test::PackageLayout;
using test::PatchLe32;

// Runs the readers in the window's order and keeps what they gave.
struct TrailerRead {
  bool Magic = false;
  bool InstallMode = false;
  // Starts from the initial values because a record read short overwrites only its first bytes.
  SdfDesign Design = InitialDesign();
  std::string Picture, RichText;
  // Non-empty defaults show whether a reader leaves its target alone when no text is stored.
  std::string LinkUrl = "default url", LinkCaption = "default caption";
  bool HasUrl = false, HasCaption = false;
  std::optional<std::string> Notice;
  // Picture, rich text, link address, link caption and notice, in reading order.
  std::int32_t Tails[5] = {};
};

// Takes the caller's reader so that a test can go on to ask it for the digest, the body size
// position or the block states, which depend on the tails set here. It expects a whole design
// record, so it suits only packages that have one.
TrailerRead ReadAll(TTrailerReader& reader) {
  TrailerRead r;
  r.Magic = reader.CheckMagic();
  r.InstallMode = reader.InstallMode();
  EXPECT_TRUE(reader.ReadDesign(r.Design));
  r.Picture = reader.ReadPicture();
  r.RichText = reader.ReadRichText();
  r.HasUrl = reader.ReadLinkUrl(r.LinkUrl);
  r.HasCaption = reader.ReadLinkCaption(r.LinkCaption);
  r.Notice = reader.ReadNotice();
  r.Tails[0] = reader.PictureTail();
  r.Tails[1] = reader.RichTextTail();
  r.Tails[2] = reader.LinkUrlTail();
  r.Tails[3] = reader.LinkCaptionTail();
  r.Tails[4] = reader.NoticeTail();
  return r;
}

// For tests that need the results alone; the reader and its block states are gone on return.
TrailerRead ReadAll(TStream& stream) {
  TTrailerReader reader(stream);
  return ReadAll(reader);
}

TEST(PackageTrailer, ReadsEveryBlockOfAFullTrailer) {
  PackageBuilder b;
  b.Design.Language = 1;
  // The top bit is set, so the colour must pass through the signed word reader unchanged.
  b.Design.OkButtonColor = 0x80000005;  // a system colour
  b.Picture = std::string("BM") + std::string(3000, '\x42');
  b.RichText = "{\\rtf1\\ansi Gr\\'fc\\'dfe}";
  b.LinkUrl = "https://example.org/";
  b.LinkCaption = "<<< example >>>";
  b.Notice = std::string(153, 'N');
  PackageLayout layout;
  const std::string file = b.Build(&layout);
  auto stream = MemoryStreamOf(file);

  const TrailerRead r = ReadAll(*stream);
  EXPECT_TRUE(r.Magic);
  EXPECT_FALSE(r.InstallMode);
  EXPECT_EQ(r.Design.Language, 1);
  EXPECT_EQ(r.Design.OkButtonColor, 0x80000005u);
  EXPECT_EQ(r.Picture, b.Picture);
  EXPECT_EQ(r.RichText, b.RichText);
  EXPECT_TRUE(r.HasUrl);
  EXPECT_EQ(r.LinkUrl, b.LinkUrl);
  EXPECT_EQ(r.LinkCaption, b.LinkCaption);
  ASSERT_TRUE(r.Notice);
  EXPECT_EQ(*r.Notice, b.Notice);

  // Each block's data ends where the next reader's length or header begins.
  const std::int64_t n = static_cast<std::int64_t>(file.size());
  // Data lies in front of its own header, so the start of the picture data is also the end of the
  // 16-byte rich text header. The texts follow the same pattern with a 4-byte length.
  EXPECT_EQ(n - r.Tails[0], layout.RichTextHeaderAt + 16);
  EXPECT_EQ(n - r.Tails[1], layout.LinkUrlLengthAt + 4);
  EXPECT_EQ(n - r.Tails[2], layout.LinkCaptionLengthAt + 4);
  EXPECT_EQ(n - r.Tails[3], layout.NoticeLengthAt + 4);
  EXPECT_EQ(n - r.Tails[4], layout.DigestAt + 20);
  // 153 is no multiple of 4 or 16, so this sum holds only if the notice is stored without padding.
  EXPECT_EQ(r.Tails[4], r.Tails[3] + 4 + 153);
}

TEST(PackageTrailer, DigestAndBodySizeLieInFrontOfTheNotice) {
  PackageBuilder b;
  b.Notice = "Read me first.";
  b.LinkCaption = "c";
  PackageLayout layout;
  auto stream = MemoryStreamOf(b.Build(&layout));
  TTrailerReader reader(*stream);
  // The digest is found from the notice's tail, so all the blocks and texts have to be read before
  // it can be compared.
  ReadAll(reader);
  EXPECT_TRUE(reader.PasswordDigestMatches(ComputePasswordDigest("secret")));
  EXPECT_FALSE(reader.PasswordDigestMatches(ComputePasswordDigest("Secret")));
  EXPECT_EQ(reader.BodySizePosition(), layout.BodySizeAt);
}

TEST(PackageTrailer, MagicDecidesPackageAndInstallMode) {
  struct Case {
    std::int32_t Magic;
    bool IsPackage;
    bool Install;
  };
  // The neighbour 130262 and the negated value check that the whole signed word is compared, not a
  // part of it or its magnitude.
  for (const Case c : {Case{130261, true, false}, Case{920463, true, true}, Case{0, false, false},
                       Case{130262, false, false}, Case{-130261, false, false}}) {
    PackageBuilder b;
    b.Magic = c.Magic;
    auto stream = MemoryStreamOf(b.Build());
    TTrailerReader reader(*stream);
    EXPECT_EQ(reader.CheckMagic(), c.IsPackage) << c.Magic;
    EXPECT_EQ(reader.InstallMode(), c.Install) << c.Magic;
  }
  // The first three bytes of the archive magic, 130261 = 0x0001FCD5, without the zero byte on top.
  // A file shorter than a magic gives false and does not raise.
  auto tiny = MemoryStreamOf("\xD5\xFC\x01");
  EXPECT_FALSE(TTrailerReader(*tiny).CheckMagic());
}

TEST(PackageTrailer, EmptyBlocksAndTextsOccupyOnlyTheirHeadersAndLengths) {
  PackageBuilder b;
  auto stream = MemoryStreamOf(b.Build());
  const TrailerRead r = ReadAll(*stream);
  EXPECT_TRUE(r.Picture.empty());
  EXPECT_TRUE(r.RichText.empty());
  EXPECT_FALSE(r.HasUrl);
  EXPECT_FALSE(r.HasCaption);
  EXPECT_EQ(r.LinkUrl, "default url");  // left alone
  EXPECT_EQ(r.LinkCaption, "default caption");
  EXPECT_FALSE(r.Notice);
  // 4 bytes of magic + 100 of design + 16 of picture header = 120. The empty rich text adds its
  // own header for 136, and the three empty texts add a 4-byte length each for 148.
  EXPECT_EQ(r.Tails[0], 120);
  EXPECT_EQ(r.Tails[1], 136);
  EXPECT_EQ(r.Tails[4], r.Tails[1] + 12);
}

TEST(PackageTrailer, TextsEndAtAZeroByteAndTailsCountTheWholeLength) {
  PackageBuilder b;
  // The explicit count is needed because a plain literal would end at the zero byte: 17 characters
  // of address, the zero and 6 more make 24.
  b.LinkUrl = std::string("http://a.example/\0hidden", 24);
  b.Notice = std::string("\0after", 6);
  auto stream = MemoryStreamOf(b.Build());
  const TrailerRead r = ReadAll(*stream);
  EXPECT_EQ(r.LinkUrl, "http://a.example/");
  // The next length is found by the stored 24 bytes, not by the 17 characters returned; stepping
  // by the shorter count would land inside this text.
  EXPECT_EQ(r.Tails[2], r.Tails[1] + 4 + 24);
  ASSERT_TRUE(r.Notice);  // a stored notice, empty as a text
  EXPECT_EQ(*r.Notice, "");
  EXPECT_EQ(r.Tails[4], r.Tails[3] + 4 + 6);
}

TEST(PackageTrailer, BlockWithoutUnpackedSizeIsEmptyWhateverItStores) {
  PackageBuilder b;
  b.RichText = "{\\rtf1 text}";
  PackageLayout layout;
  std::string file = b.Build(&layout);
  // Only the unpacked size goes to zero. The stored size still tells how many bytes lie in front
  // of the header, and the reader must step over them to find the link address.
  PatchLe32(file, layout.RichTextHeaderAt + 4, 0);  // UnpackedSize
  auto stream = MemoryStreamOf(file);
  const TrailerRead r = ReadAll(*stream);
  EXPECT_TRUE(r.RichText.empty());
  // The stored bytes run from the end of the address length, LinkUrlLengthAt + 4, up to the rich
  // text header, so their count is the difference of the two.
  EXPECT_EQ(r.Tails[1], r.Tails[0] + 16 + static_cast<std::int32_t>(layout.RichTextHeaderAt -
                                                                   layout.LinkUrlLengthAt - 4));
}

// Hands out at most Limit bytes per read, as a stream that cannot give the whole record at once.
class TShortReads : public TStream {
 public:
  // Keeps a reference, so the inner stream must outlive this one. Seeks pass straight through and
  // each read is capped on its own, so a caller that loops would still get everything.
  TShortReads(TStream& inner, std::int32_t limit) : inner_(inner), limit_(limit) {}
  std::int32_t ReadData(void* buffer, std::int32_t count) override {
    return inner_.ReadData(buffer, count < limit_ ? count : limit_);
  }
  std::int32_t WriteData(const void*, std::int32_t) override { return 0; }
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override {
    return inner_.SeekTo(offset, origin);
  }

 private:
  TStream& inner_;
  std::int32_t limit_;
};

TEST(PackageTrailer, ShortDesignReadKeepsTheRestOfTheInitialValues) {
  PackageBuilder b;
  SdfDesign black{};
  b.Design = black;
  b.Design.Language = 1;
  auto stream = MemoryStreamOf(b.Build());
  // Eight bytes cover the first two colours of the record. ReadDesign still reports success, and
  // the language, stored as 1 far behind them, stays at its initial 0.
  TShortReads shortReads(*stream, 8);
  TTrailerReader reader(shortReads);
  SdfDesign design = InitialDesign();
  ASSERT_TRUE(reader.ReadDesign(design));
  EXPECT_EQ(design.LinkShadowColor, 0u);         // read
  EXPECT_EQ(design.LinkTextColor, 0xFFu);        // beyond the 8 bytes: initial
  EXPECT_EQ(design.Language, 0);
  // One byte less than the 104 that magic and design take together: with no room for the record
  // the reader returns false instead of reading a part of it.
  auto tiny = MemoryStreamOf(std::string(103, '\0'));
  EXPECT_FALSE(TTrailerReader(*tiny).ReadDesign(design));
}

TEST(PackageTrailer, DigestComparesTheStoredLayoutExactly) {
  SecDigest digest = ComputePasswordDigest("secret");
  struct Case {
    const char* What;
    SecDigest Stored;
    bool Matches;
  };
  SecDigest lastByte = digest;
  lastByte[19] ^= 1;
  SecDigest standardOrder = digest;  // each word's bytes reversed: the usual SHA-1 byte string
  // Swaps bytes 0 with 3 and 1 with 2 in each of the five words. The comma keeps both swaps in the
  // loop body, which has no braces.
  for (int w = 0; w < 5; ++w) std::swap(standardOrder[4 * w], standardOrder[4 * w + 3]),
                                  std::swap(standardOrder[4 * w + 1], standardOrder[4 * w + 2]);
  for (const Case& c : {Case{"same", digest, true}, Case{"last byte", lastByte, false},
                        Case{"standard byte order", standardOrder, false}}) {
    PackageBuilder b;
    b.Digest = c.Stored;
    // Moves the digest one byte away from where it would lie without a notice, so it is found only
    // by way of the notice's tail.
    b.Notice = "n";
    auto stream = MemoryStreamOf(b.Build());
    TTrailerReader reader(*stream);
    ReadAll(reader);
    EXPECT_EQ(reader.PasswordDigestMatches(digest), c.Matches) << c.What;
  }
}

// The order must stay that of the reading, because the damage test below subtracts one to get the
// reader that comes before.
enum class Reader { Picture, RichText, LinkUrl, LinkCaption, Notice, BodySize };

// Reads up to and including the given reader; the damage must surface there.
void ReadUpTo(TStream& stream, Reader last) {
  // Starts with the picture, without CheckMagic or ReadDesign: the picture header lies at a fixed
  // distance from the end and needs neither of them. A fresh reader on each call means no tail is
  // carried over from an earlier run.
  TTrailerReader reader(stream);
  std::string text;
  reader.ReadPicture();
  if (last == Reader::Picture) return;
  reader.ReadRichText();
  if (last == Reader::RichText) return;
  reader.ReadLinkUrl(text);
  if (last == Reader::LinkUrl) return;
  reader.ReadLinkCaption(text);
  if (last == Reader::LinkCaption) return;
  reader.ReadNotice();
  if (last == Reader::Notice) return;
  reader.BodySizePosition();
}

TEST(PackageTrailer, DamagedLengthsAreRefusedByTheReaderThatMeetsThem) {
  using Value = std::int32_t (*)(const PackageLayout&);
  // Field picks the header or length to damage from the layout, and FieldOffset the word inside
  // it: in a block header 4 is the unpacked size and 8 the stored size. NewValue is a function
  // because some values depend on where the builder put things.
  struct Case {
    const char* What;
    std::int64_t PackageLayout::*Field;
    std::int32_t FieldOffset;
    Value NewValue;
    Reader FailsIn;
  };
  // A block or text as long as the whole file can never fit in front of its own header or length,
  // so its start would fall before byte 0.
  const Value fileSize = [](const PackageLayout& l) { return static_cast<std::int32_t>(l.FileSize); };
  const Case cases[] = {
      {"negative picture size", &PackageLayout::PictureHeaderAt, 8,
       [](const PackageLayout&) { return -16; }, Reader::Picture},
      {"picture before the file", &PackageLayout::PictureHeaderAt, 8, fileSize, Reader::Picture},
      {"negative picture unpacked size", &PackageLayout::PictureHeaderAt, 4,
       [](const PackageLayout&) { return -1; }, Reader::Picture},
      {"impossible picture expansion", &PackageLayout::PictureHeaderAt, 4,
       [](const PackageLayout&) { return 0x7FFFFFFF; }, Reader::Picture},
      {"rich text before the file", &PackageLayout::RichTextHeaderAt, 8, fileSize,
       Reader::RichText},
      {"negative address length", &PackageLayout::LinkUrlLengthAt, 0,
       [](const PackageLayout&) { return -1; }, Reader::LinkUrl},
      {"address before the file", &PackageLayout::LinkUrlLengthAt, 0, fileSize, Reader::LinkUrl},
      {"negative caption length", &PackageLayout::LinkCaptionLengthAt, 0,
       [](const PackageLayout&) { return -4; }, Reader::LinkCaption},
      {"notice far before the file", &PackageLayout::NoticeLengthAt, 0,
       [](const PackageLayout&) { return 0x7FFFFFF0; }, Reader::Notice},
      // The notice reaches down to byte 4: it fits, the digest and body size in front do not.
      {"body size field before the file", &PackageLayout::NoticeLengthAt, 0,
       [](const PackageLayout& l) { return static_cast<std::int32_t>(l.NoticeLengthAt - 4); },
       Reader::BodySize},
  };
  for (const Case& c : cases) {
    PackageBuilder b;
    b.Picture = "BM picture bytes";
    b.RichText = "{\\rtf1 x}";
    b.LinkUrl = "u";
    b.LinkCaption = "c";
    b.Notice = "n";
    PackageLayout layout;
    std::string file = b.Build(&layout);
    PatchLe32(file, layout.*c.Field + c.FieldOffset, c.NewValue(layout));
    auto stream = MemoryStreamOf(file);
    // The readers in front of the damaged field must still pass, which pins the failure to the
    // named one. The picture has no reader before it to try.
    if (c.FailsIn != Reader::Picture) {
      const auto before = static_cast<Reader>(static_cast<int>(c.FailsIn) - 1);
      EXPECT_NO_THROW(ReadUpTo(*stream, before)) << c.What;
    }
    EXPECT_THROW(ReadUpTo(*stream, c.FailsIn), EFailure) << c.What;
  }
}

// The claim of the 2 MB package that took 4 GB: within deflate's ratio, far above any picture.
constexpr std::int32_t kBombClaim = 2147483000;

TEST(PackageTrailer, BlocksAboveTheBoundAreLeftOutUnreadAndTheTrailerReadsOn) {
  // A claim of 0 keeps the builder's real block; any other value puts in a block that only claims
  // that unpacked size. The first case is the smallest claim that is refused.
  const struct {
    const char* what;
    std::int32_t pictureClaim, richTextClaim;
    BlockState picture, richText;
  } cases[] = {
      {"picture one byte over", MaxBlockInflated + 1, 0, BlockState::TooLarge, BlockState::Inflated},
      {"rich text of the bomb", 0, kBombClaim, BlockState::Inflated, BlockState::TooLarge},
      {"both", kBombClaim, MaxBlockInflated + 1, BlockState::TooLarge, BlockState::TooLarge},
  };
  for (const auto& c : cases) {
    PackageBuilder b;
    b.Picture = "BM picture";
    b.RichText = "{\\rtf1 text}";
    if (c.pictureClaim) b.RawPicture = test::ClaimingBlock(c.pictureClaim);
    if (c.richTextClaim) b.RawRichText = test::ClaimingBlock(c.richTextClaim);
    b.LinkUrl = "https://example.org/";
    b.Notice = "after the blocks";
    auto stream = MemoryStreamOf(b.Build());
    TTrailerReader reader(*stream);
    const TrailerRead r = ReadAll(reader);
    EXPECT_EQ(reader.PictureBlock().State, c.picture) << c.what;
    EXPECT_EQ(reader.RichTextBlock().State, c.richText) << c.what;
    EXPECT_EQ(r.Picture, c.pictureClaim ? "" : b.Picture) << c.what;
    EXPECT_EQ(r.RichText, c.richTextClaim ? "" : b.RichText) << c.what;
    // The address and the notice lie beyond both blocks, so they come out right only if a refused
    // block still moves the tail by its stored size.
    EXPECT_EQ(r.LinkUrl, b.LinkUrl) << c.what;
    EXPECT_EQ(r.Notice, b.Notice) << c.what;
  }
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Nested(3) gives {{{x}}}, so depth counts the braces open around the x.
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '{') + "x" +
         std::string(static_cast<std::size_t>(depth), '}');
}

TEST(RichTextBounds, GroupsNestingAndSizeAreCountedAsTheControlCountsThem) {
  const std::string picture = "{\\pict\\pngblip " + std::string(200000, 'a') + "}";
  // Most bounds come as a pair, the largest text that passes and the next one up. For the size,
  // "{\pict " and the closing brace take 8 bytes, so MaxRichTextBytes - 8 digits fill it exactly
  // and one more breaks it. For the groups, the outer brace counts as one, which leaves
  // MaxRichTextGroups - 1 inside.
  const struct {
    const char* what;
    std::string rtf;
    bool within;
  } cases[] = {
      {"a description with a picture",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Text "
       "{\\b bold} {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}" + picture + "}",
       true},
      {"nested to the bound", Nested(MaxRichTextDepth), true},
      {"one level deeper", Nested(MaxRichTextDepth + 1), false},
      {"two million nested groups", Nested(2000000), false},
      {"as many groups as allowed", "{" + Repeated("{\\b x} ", MaxRichTextGroups - 1) + "}", true},
      {"one group more", "{" + Repeated("{\\b x} ", MaxRichTextGroups) + "}", false},
      {"escaped braces are text", "{" + Repeated("\\{ ", 50000) + Repeated("\\} ", 50000) + "}", true},
      {"raw bytes of \\bin", "{\\bin300 " + std::string(300, '{') + "}", true},
      {"a \\bin count beyond the text", "{\\bin99999999999 {{{", true},
      {"no \\bin but a longer word", "{\\binfsxn" + Nested(MaxRichTextDepth) + "}", false},
      {"text up to its bound", "{" + Repeated("a word ", MaxRichTextText / 7) + "}", true},
      {"more text", "{" + Repeated("a word ", MaxRichTextText / 7 + 1) + "}", false},
      {"a word up to its bound", "{" + std::string(MaxRichTextWord, 'x') + "}", true},
      {"a longer word", "{" + std::string(MaxRichTextWord + 1, 'x') + "}", false},
      {"words end at a line break",
       "{" + std::string(MaxRichTextWord, 'x') + "\\par " + std::string(MaxRichTextWord, 'x') + "}",
       true},
      {"but not at a change of format",
       "{{\\b " + std::string(MaxRichTextWord, 'x') + "}{\\i x}}", false},
      {"a picture's digits are no text",
       "{\\rtf1 {\\*\\shppict{\\pict\\pngblip " + std::string(4 * MaxRichTextText, 'a') +
           "}} text}",
       true},
      {"nor are a hidden destination's", "{{\\*\\themedata " + std::string(4 * MaxRichTextText, 'a') + "}}",
       true},
      {"text after a picture counts again",
       "{{\\pict " + std::string(1000, 'a') + "}" + std::string(MaxRichTextWord + 1, 'x') + "}",
       false},
      {"the size bound", "{\\pict " + std::string(MaxRichTextBytes - 8, 'a') + "}", true},
      {"one byte over it", "{\\pict " + std::string(MaxRichTextBytes - 7, 'a') + "}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WithinRichTextBounds(c.rtf), c.within) << c.what;
}

// Left out as a damaged one is, whether it is read or only checked; the trailer reads on.
TEST(PackageTrailer, ARichTextBeyondTheBoundsIsLeftOut) {
  for (const bool check : {false, true}) {
    PackageBuilder b;
    // One level too deep, though the block itself is small and inflates: the refusal comes from
    // the text and not from its size.
    b.RichText = Nested(MaxRichTextDepth + 1);
    b.Notice = "after the blocks";
    auto stream = MemoryStreamOf(b.Build());
    TTrailerReader reader(*stream);
    ASSERT_TRUE(reader.CheckMagic());
    SdfDesign design = InitialDesign();
    ASSERT_TRUE(reader.ReadDesign(design));
    reader.ReadPicture();
    if (check) {
      // Gives no text back, but must set the same state as reading does and move the tail, or the
      // link address would be looked for in the wrong place.
      reader.CheckRichText();
    } else {
      EXPECT_EQ(reader.ReadRichText(), "");
    }
    EXPECT_EQ(reader.RichTextBlock().State, BlockState::BeyondBounds) << check;
    std::string text;
    reader.ReadLinkUrl(text);
    reader.ReadLinkCaption(text);
    EXPECT_EQ(reader.ReadNotice(), b.Notice) << check;
  }
}

TEST(PackageTrailer, ABlockOfExactlyTheBoundIsInflated) {
  PackageBuilder b;
  // The counterpart of the picture one byte over the bound in the test above: the bound itself is
  // still allowed.
  b.Picture = std::string(MaxBlockInflated, '\0');
  auto stream = MemoryStreamOf(b.Build());
  TTrailerReader reader(*stream);
  EXPECT_EQ(ReadAll(reader).Picture.size(), static_cast<std::size_t>(MaxBlockInflated));
  EXPECT_EQ(reader.PictureBlock().State, BlockState::Inflated);
}

TEST(PackageTrailer, LocatingTheBlocksReadsTheirHeadersOnly) {
  PackageBuilder b;
  b.RawPicture = test::ClaimingBlock(5000);  // no zlib data: inflating it would raise
  b.RichText = "{\\rtf1 text}";
  b.Notice = "after the blocks";
  auto stream = MemoryStreamOf(b.Build());
  TTrailerReader reader(*stream);
  SdfDesign design = InitialDesign();
  ASSERT_TRUE(reader.CheckMagic() && reader.ReadDesign(design));
  // Locating takes the place of reading in the same order: it keeps the header, with the sizes the
  // caller can look at, and sets the tail that the next reader needs.
  reader.LocatePicture();
  reader.LocateRichText();
  std::string text;
  reader.ReadLinkUrl(text);
  reader.ReadLinkCaption(text);
  EXPECT_EQ(reader.ReadNotice(), b.Notice);
  EXPECT_EQ(reader.PictureBlock().State, BlockState::Located);
  EXPECT_EQ(reader.PictureBlock().Header.UnpackedSize, 5000);
  EXPECT_EQ(reader.RichTextBlock().Header.UnpackedSize, static_cast<std::int32_t>(b.RichText.size()));
}

TEST(PackageTrailer, DamagedCompressedBlockIsLeftOut) {
  PackageBuilder b;
  b.Picture = std::string(500, 'p');
  b.RichText = "{\\rtf1 kept}";
  PackageLayout layout;
  std::string file = b.Build(&layout);
  // The data ends right at its header, and a zlib stream ends in a four-byte checksum, so this
  // byte belongs to the checksum. All the data inflates before the mismatch shows, and the reader
  // must still give back nothing. XOR with a non-zero value is sure to change the byte.
  file[static_cast<std::size_t>(layout.PictureHeaderAt) - 2] ^= 0x55;  // its check value
  auto stream = MemoryStreamOf(file);
  TTrailerReader reader(*stream);
  ASSERT_TRUE(reader.CheckMagic());
  EXPECT_EQ(reader.ReadPicture(), "");
  EXPECT_EQ(reader.PictureBlock().State, BlockState::Damaged);
  EXPECT_EQ(reader.ReadRichText(), b.RichText);
  EXPECT_EQ(reader.RichTextBlock().State, BlockState::Inflated);

  // Magic, design and picture header need 4 + 100 + 16 = 120 bytes. One byte fewer is a broken
  // trailer and raises, unlike the damaged content above.
  auto tooShort = MemoryStreamOf(std::string(119, '\0'));
  EXPECT_THROW(ReadUpTo(*tooShort, Reader::Picture), EFailure);
}

// The one step the window, sdfx and the page open a package with: what the single readers give
// in their order, the blocks inflated or only located, every tail set for the body.
TEST(PackageTrailer, ReadTrailerGivesTheWholeDescriptionInOneStep) {
  PackageBuilder b;
  b.Magic = SdfMagicSetup;
  b.Design.Language = 1;
  b.Picture = std::string("BM") + std::string(500, '\x17');
  b.RichText = "{\\rtf1 one}";
  b.LinkUrl = "https://example.org/";
  b.Notice = "Go on?";
  const std::string file = b.Build();
  auto byStepsStream = MemoryStreamOf(file);
  // The single steps give the tails that both modes of ReadTrailer are measured against.
  const TrailerRead bySteps = ReadAll(*byStepsStream);

  for (const TrailerBlocks blocks : {TrailerBlocks::Inflate, TrailerBlocks::Locate}) {
    const bool inflate = blocks == TrailerBlocks::Inflate;
    auto stream = MemoryStreamOf(file);
    TTrailerReader reader(*stream);
    TPackageTrailer t;
    // The qualifier is needed: inside this unnamed namespace a plain TrailerRead means the struct
    // above, which hides the enum of that name in sdf.
    ASSERT_EQ(reader.ReadTrailer(t, blocks), sdf::TrailerRead::Whole) << inflate;
    EXPECT_TRUE(t.InstallMode);
    EXPECT_TRUE(t.DesignRead);
    EXPECT_EQ(t.Design.Language, 1);
    EXPECT_EQ(t.Picture, inflate ? b.Picture : std::string());
    EXPECT_EQ(t.RichText, inflate ? b.RichText : std::string());
    EXPECT_EQ(reader.PictureBlock().State, inflate ? BlockState::Inflated : BlockState::Located);
    EXPECT_EQ(t.LinkUrl, std::optional<std::string>(b.LinkUrl));
    EXPECT_FALSE(t.LinkCaption);  // none stored
    EXPECT_EQ(t.Notice, std::optional<std::string>(b.Notice));
    const std::int32_t tails[5] = {reader.PictureTail(), reader.RichTextTail(),
                                   reader.LinkUrlTail(), reader.LinkCaptionTail(),
                                   reader.NoticeTail()};
    // Equal in both modes, since locating a block steps over its stored bytes just as inflating it
    // does; the body is found from the last tail either way.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tails[i], bySteps.Tails[i]) << inflate << i;
  }
}

TEST(PackageTrailer, ReadTrailerTellsNoPackageFromNoDesignAndKeepsTheDesignOnLaterDamage) {
  PackageBuilder notPackage;
  notPackage.Magic = 0;
  auto noMagic = MemoryStreamOf(notPackage.Build());
  // The magic alone: a package's end with no room for the design record.
  auto magicOnly = MemoryStreamOf(std::string("\xD5\xFC\x01\x00", 4));
  // Holds the stream by reference, so both streams are made before the loop and outlive the cases.
  struct Case {
    const char* What;
    TStream& Stream;
    sdf::TrailerRead Read;
  };
  for (const Case& c : {Case{"no magic", *noMagic, sdf::TrailerRead::NoMagic},
                        Case{"no design", *magicOnly, sdf::TrailerRead::NoDesign}}) {
    TTrailerReader reader(c.Stream);
    TPackageTrailer t;
    EXPECT_EQ(reader.ReadTrailer(t, TrailerBlocks::Inflate), c.Read) << c.What;
    // The first package does hold a whole design record, so this also shows that reading stops at
    // the wrong magic.
    EXPECT_FALSE(t.DesignRead) << c.What;
  }

  // A link length beyond the file: the window still names the damage in the package's language.
  PackageBuilder b;
  b.Design.Language = 1;
  b.Picture = "BM picture";
  PackageLayout layout;
  std::string file = b.Build(&layout);
  // Positive, yet added to a tail of more than 136 bytes it passes 0x7FFFFFFF, so a sum wrapped to
  // 32 bits would come out negative. The length must be refused all the same.
  PatchLe32(file, layout.LinkUrlLengthAt, 0x7FFFFFF0);
  auto damaged = MemoryStreamOf(file);
  TTrailerReader reader(*damaged);
  TPackageTrailer t;
  EXPECT_THROW(reader.ReadTrailer(t, TrailerBlocks::Inflate), EFailure);
  // The result is filled in step by step, so what was read before the exception, here design and
  // picture, is still there for the caller.
  EXPECT_TRUE(t.DesignRead);
  EXPECT_EQ(t.Design.Language, 1);
  EXPECT_EQ(t.Picture, b.Picture);
}

}  // namespace
}  // namespace sdf
