// Which Zone.Identifier texts count as a download mark.
#include <gtest/gtest.h>

#include <string>

#include "os/download_mark.h"

namespace {

// Each row holds a text and whether it counts; the first column is printed when a row fails, since
// all rows share one loop.
TEST(DownloadMarkTest, TakesAZoneTransferSectionWithAZoneIdWithinFourKiB) {
  const std::string browser =
      "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://example.org/\r\n"
      "HostUrl=https://example.org/a.exe\r\n";
  // The two opening lines take 15 + 9 = 24 bytes and the final newline one, so 4071 semicolons
  // fill the text up to 4096.
  const std::string padded = "[ZoneTransfer]\nZoneId=3\n" + std::string(4096 - 24 - 1, ';') + "\n";
  const struct {
    const char* what;
    std::string text;
    bool accepted;
  } cases[] = {
      {"a browser's", browser, true},
      {"bare LF lines and no final newline", "[ZoneTransfer]\nZoneId=4", true},
      {"another section first, names in any case, blanks",
       "[Other]\r\nZoneId=3\r\n[zonetransfer]\r\n  zoneid = 2 \r\n", true},
      {"exactly 4 KiB", padded, true},
      {"one byte over 4 KiB", padded + ";", false},
      {"empty", "", false},
      {"no section", "ZoneId=3\r\n", false},
      {"ZoneId in another section", "[ZoneTransfer]\r\nHostUrl=x\r\n[Other]\r\nZoneId=3\r\n",
       false},
      {"no ZoneId", "[ZoneTransfer]\r\nHostUrl=https://example.org/\r\n", false},
      {"ZoneId without a number", "[ZoneTransfer]\r\nZoneId=\r\n", false},
      {"ZoneId not a number", "[ZoneTransfer]\r\nZoneId=internet\r\n", false},
      {"a key that only begins with ZoneId", "[ZoneTransfer]\r\nZoneIdentifier=3\r\n", false},
  };
  // Checks that sum first: if the opening lines changed length, the rows at the limit and one byte
  // above it would no longer test the limit.
  ASSERT_EQ(padded.size(), 4096u);
  for (const auto& c : cases) EXPECT_EQ(os::IsDownloadMark(c.text), c.accepted) << c.what;
}

}  // namespace
