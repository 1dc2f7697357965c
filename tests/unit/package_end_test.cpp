// Where the package ends in a signed file: the certificate table behind it, the zero padding in
// front of the table, and directory entries that must not be followed.
#include <gtest/gtest.h>

#include <string>

#include "crypto/password.h"
#include "package/body.h"
#include "package/package_end.h"
#include "package/pe_image.h"
#include "package/trailer.h"
#include "tests/support/package_builder.h"
#include "tests/support/decryptor_image.h"

namespace sdf {
namespace {

using test::MemoryStreamOf;
using test::PackageBuilder;

PackageBuilder PeBuilder() {
  PackageBuilder b;
  b.Prefix = test::DecryptorImage();
  b.Picture = "BM picture";
  b.LinkUrl = "https://example.org/";
  b.Add({"C:\\a.txt", "contents of a", false, false, std::nullopt});
  return b;
}

std::int32_t EndOf(const std::string& file) { return PackageEnd(*MemoryStreamOf(file)); }

// Every reader sees the same package in the signed file as in the unsigned one.
void ExpectSamePackage(const std::string& unsigned_, const std::string& signed_) {
  auto a = MemoryStreamOf(unsigned_);
  auto b = MemoryStreamOf(signed_);
  TTrailerReader ra(*a), rb(*b);
  ASSERT_TRUE(ra.CheckMagic());
  ASSERT_TRUE(rb.CheckMagic());
  EXPECT_EQ(ra.InstallMode(), rb.InstallMode());
  SdfDesign da = InitialDesign(), db = InitialDesign();
  ASSERT_TRUE(ra.ReadDesign(da));
  ASSERT_TRUE(rb.ReadDesign(db));
  EXPECT_EQ(da.Language, db.Language);
  EXPECT_EQ(ra.ReadPicture(), rb.ReadPicture());
  EXPECT_EQ(ra.ReadRichText(), rb.ReadRichText());
  std::string ua, ub;
  EXPECT_EQ(ra.ReadLinkUrl(ua), rb.ReadLinkUrl(ub));
  EXPECT_EQ(ua, ub);
  EXPECT_EQ(ra.ReadLinkCaption(ua), rb.ReadLinkCaption(ub));
  EXPECT_EQ(ra.ReadNotice(), rb.ReadNotice());
  EXPECT_EQ(ra.NoticeTail(), rb.NoticeTail());
  EXPECT_TRUE(rb.PasswordDigestMatches(ComputePasswordDigest("secret")));
  EXPECT_EQ(ra.BodySizePosition(), rb.BodySizePosition());
  TBodyReader body(*b, rb.BodySizePosition());
  TBodyEntry entry;
  ASSERT_TRUE(body.NextEntry(entry));
  EXPECT_EQ(DecodeEntryName(entry.NameBlock, MakeAesKey("secret")), "C:\\a.txt");
}

TEST(PackageEnd, UnsignedFilesEndAtTheEndOfTheFile) {
  PackageBuilder plain;  // no PE image at all
  const std::string a = plain.Build();
  EXPECT_EQ(EndOf(a), static_cast<std::int32_t>(a.size()));
  const std::string b = PeBuilder().Build();
  EXPECT_EQ(EndOf(b), static_cast<std::int32_t>(b.size()));
  EXPECT_EQ(EndOf(""), 0);
}

// The notice's length moves the package's end through every remainder modulo 8, so the
// signing padding takes each of its eight lengths, for both magics.
TEST(PackageEnd, SignedPackageEndsInFrontOfThePaddingAndTheTable) {
  for (const std::int32_t magic : {SdfMagicArchive, SdfMagicSetup}) {
    for (int extra = 0; extra < 8; ++extra) {
      SCOPED_TRACE("magic " + std::to_string(magic) + ", notice of " + std::to_string(extra));
      PackageBuilder b = PeBuilder();
      b.Magic = magic;
      b.Notice = std::string(static_cast<std::size_t>(extra), 'n');
      const std::string unsigned_ = b.Build();
      b.Signed = true;
      const std::string signed_ = b.Build();
      ASSERT_GT(signed_.size(), unsigned_.size() + 8);
      EXPECT_EQ(EndOf(signed_), static_cast<std::int32_t>(unsigned_.size()));
      ExpectSamePackage(unsigned_, signed_);
    }
  }
}

// A zero padding byte could look like the last byte of a magic: only the first k that fits
// counts, and a magic whose own bytes are all that stands in front of the table wins at k = 0.
TEST(PackageEnd, PaddingIsNotStrippedAsZeros) {
  PackageBuilder b = PeBuilder();
  std::string file = b.Build();
  file.resize((file.size() + 7) / 8 * 8 - 4, '\0');  // garbage zeros after the package ...
  file += std::string("\xD5\xFC\x01\x00", 4);        // ... then a magic right at the table
  const auto tableAt = static_cast<std::int32_t>(file.size());
  file = test::AppendCertificateTable(file);
  EXPECT_EQ(EndOf(file), tableAt);
}

TEST(PackageEnd, SignedFileWithoutAPackageEndsAtItsTable) {
  std::string file = test::DecryptorImage() + std::string(13, '\x11');
  file = test::AppendCertificateTable(file);
  const auto layout = ReadPeSigningLayout(*MemoryStreamOf(file));
  ASSERT_TRUE(layout && layout->TableValid);
  EXPECT_EQ(EndOf(file), static_cast<std::int32_t>(layout->TableOffset));
  EXPECT_FALSE(TTrailerReader(*MemoryStreamOf(file)).CheckMagic());
}

// An entry that does not fit is ignored: the package ends at the end of the file, where the
// stand-in table's bytes hold no magic, so the file reads as no package and nothing is
// followed to a wrong place.
TEST(PackageEnd, EntriesThatDoNotFitAreNotFollowed) {
  const std::string signedFile = [&] {
    PackageBuilder b = PeBuilder();
    b.Signed = true;
    return b.Build();
  }();
  const auto layout = ReadPeSigningLayout(*MemoryStreamOf(signedFile));
  ASSERT_TRUE(layout && layout->TableValid);
  const std::uint32_t at = layout->TableOffset, size = layout->TableSize;
  const auto n = static_cast<std::uint32_t>(signedFile.size());

  struct Case {
    const char* What;
    std::uint32_t Offset, Size;
    std::string Appended;
  };
  const Case cases[] = {
      {"points outside the file", n + 8, size, ""},
      {"reaches beyond the file", at, size + 8, ""},
      {"wraps around 32 bits", 0xFFFFFFF8u, size + 8, ""},
      {"ends before the end of the file", at, size, std::string(8, '\0')},
      {"is not 8-aligned", at + 4, size - 4, ""},
      {"holds no certificate header", n, 0, ""},
      {"lies inside the sections", 0x200, n - 0x200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string file = signedFile + c.Appended;
    test::SetSecurityEntry(file, c.Offset, c.Size);
    const auto l = ReadPeSigningLayout(*MemoryStreamOf(file));
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->TableValid);
    EXPECT_EQ(EndOf(file), static_cast<std::int32_t>(file.size()));
    EXPECT_FALSE(TTrailerReader(*MemoryStreamOf(file)).CheckMagic());
  }
  // The same entry in a file whose headers are damaged is not looked at either.
  std::string noPe = signedFile;
  noPe[0x41] = 'X';
  EXPECT_FALSE(ReadPeSigningLayout(*MemoryStreamOf(noPe)));
  EXPECT_EQ(EndOf(noPe), static_cast<std::int32_t>(noPe.size()));
  std::string fewDirectories = signedFile;
  fewDirectories[0x58 + 108] = 4;
  EXPECT_FALSE(ReadPeSigningLayout(*MemoryStreamOf(fewDirectories)));
  std::string lfanewOutside = signedFile;
  test::SetSecurityEntry(lfanewOutside, at, size);
  lfanewOutside[0x3C] = '\xF0';
  lfanewOutside[0x3F] = '\x7F';
  EXPECT_FALSE(ReadPeSigningLayout(*MemoryStreamOf(lfanewOutside)));
}

}  // namespace
}  // namespace sdf
