// The program-file reader's headers and version information, on a good image and on images
// whose resource tree leads nowhere, outside the file or round in a circle.
#include <gtest/gtest.h>

#include <string>

#include "package/pe_image.h"
#include "tests/support/decryptor_image.h"
#include "tests/support/package_builder.h"

namespace sdf {
namespace {

using test::DecryptorImage;
using test::MemoryStreamOf;

// Where DecryptorImage lays out its resource tree: the .rsrc section's raw data.
constexpr std::size_t kResources = 0x400;
constexpr std::size_t kDataEntry = kResources + 0x48;

void Put32(std::string& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

std::optional<std::string> VersionOf(const std::string& file) {
  auto stream = MemoryStreamOf(file);
  const auto headers = ReadPeHeaders(*stream);
  if (!headers) return std::nullopt;
  return ReadPeVersionInfo(*stream, *headers);
}

std::string Utf16(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += {c, '\0'};
  return out;
}

TEST(PeImage, ReadsHeadersAndVersionInformation) {
  const auto headers = ReadPeHeaders(*MemoryStreamOf(DecryptorImage({0x14C, "x"})));
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->Machine, 0x14C);
  EXPECT_EQ(headers->Magic, PeMagic64);
  EXPECT_EQ(headers->Sections.size(), 2u);
  EXPECT_EQ(headers->SectionsEnd, 0x600);

  const auto version = VersionOf(DecryptorImage());
  ASSERT_TRUE(version);
  EXPECT_NE(version->find(Utf16("SDF decryptor")), std::string::npos);
  EXPECT_FALSE(VersionOf(DecryptorImage({0x8664, ""})));  // no resource directory at all
}

TEST(PeImage, ResourceTreesThatLeadNowhereGiveNoVersion) {
  struct Case {
    const char* What;
    std::size_t At;
    std::uint32_t Value;
  };
  const Case cases[] = {
      {"the data lies beyond the file", kDataEntry + 4, 0x7FFFFFF0u},
      {"the data's address is in no section", kDataEntry, 0x9000},
      {"the root is in no section", 0x58 + 112 + 16, 0x9000},
      {"a directory points at itself", kResources + 20, 0x80000000u},
      {"a directory lies outside the file", kResources + 20, 0x80FFFFF0u},
      {"65535 named entries run past the file", kResources + 12, 0x0001FFFFu},
      {"no version type in the root", kResources + 16, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string file = DecryptorImage();
    Put32(file, c.At, c.Value);
    EXPECT_FALSE(VersionOf(file));
  }
}

// Cut anywhere, the image is no program, or one without version information until the
// version bytes are whole; nothing is read past its end.
TEST(PeImage, TruncatedImagesAreRefused) {
  const std::string image = DecryptorImage();
  const std::size_t sectionTableEnd = 0x58 + 240 + 2 * 40;
  const std::size_t versionEnd =
      kResources + 0x58 + static_cast<unsigned char>(image[kDataEntry + 4]) +
      256 * static_cast<unsigned char>(image[kDataEntry + 5]);
  for (std::size_t size = 0; size < image.size(); ++size) {
    SCOPED_TRACE(size);
    auto stream = MemoryStreamOf(image.substr(0, size));
    const auto headers = ReadPeHeaders(*stream);
    ASSERT_EQ(headers.has_value(), size >= sectionTableEnd);
    if (headers) {
      EXPECT_EQ(ReadPeVersionInfo(*stream, *headers).has_value(), size >= versionEnd);
    }
  }
}

}  // namespace
}  // namespace sdf
