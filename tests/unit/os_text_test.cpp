/*
 * Converts text between UTF-8 and Windows-1252, strictly and with loss. The strict way reports
 * whether everything fits, and each text that fits is turned back to show that nothing changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "os/text_1252.h"

namespace {

TEST(Windows1252Test, StrictConversionTakesOnlyWhatWindows1252CanStore) {
  const struct {
    const char* utf8;
    bool fits;
    const char* bytes;
  } cases[] = {
      {"plain.txt", true, "plain.txt"},
      {"\xC3\x84rger \xE2\x82\xAC", true, "\xC4rger \x80"},  // Ä, the euro sign
      {"\xC5\xB8", true, "\x9F"},                             // Ÿ from the 0x80..0x9F block
      {"\xE4\xB8\xAD", false, ""},                            // a CJK character
      {"\xC2\x81", false, ""},                                // the control behind undefined 0x81
      {"\xC3", false, ""},                                    // cut-off sequence
      {"\xC0\xAF", false, ""},                                // overlong '/'
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(os::Windows1252FromUtf8(c.utf8, out), c.fits) << c.utf8;
    // Where the text does not fit, only the result is checked; what out holds then is left open.
    if (c.fits) {
      EXPECT_EQ(out, c.bytes) << c.utf8;
      EXPECT_EQ(os::Utf8FromWindows1252(out), c.utf8);
    }
  }
}

TEST(Windows1252Test, LossyConversionMarksWhatItCannotStore) {
  // The three bytes of one CJK character become a single question mark, and the cut-off sequence
  // at the end becomes another.
  EXPECT_EQ(os::Windows1252FromUtf8Lossy("a\xE4\xB8\xAD" "b\xC3"), "a?b?");
}

}  // namespace
