// The password digest (SHA-1 in the package's word layout), the escape notation and the
// digest comparison.
#include <gtest/gtest.h>

#include <string>

#include "crypto/password.h"
#include "crypto/sec_hash.h"

namespace sdf {
namespace {

// The standard digest as hex, turned into the package layout: each 4-byte group reversed.
SecDigest PackageLayout(const std::string& standardHex) {
  SecDigest out{};
  for (int i = 0; i < 20; ++i) {
    const int group = i / 4, within = i % 4;
    // The digest of "abc" starts a9 99 3e 36 and is stored as 36 3e 99 a9. For i = 5, group and
    // within are both 1, so the byte goes to 4 + 3 - 1 = 6.
    out[4 * group + 3 - within] =
        static_cast<std::uint8_t>(std::stoi(standardHex.substr(2 * i, 2), nullptr, 16));
  }
  return out;
}

SecDigest Hash(const std::string& message) {
  SecDigest out{};
  TSecHash hash;
  // One call hashes the whole message; out must have room for 20 bytes.
  hash.HashBuffer(message.data(), static_cast<std::int32_t>(message.size()), out.data());
  return out;
}

TEST(SecHash, StandardVectorsInReversedWordLayout) {
  struct Case {
    std::string message, standardHex;
  };
  // The second message has 56 bytes: with the padding byte and the 8-byte length it no longer fits
  // one 64-byte block, so a second is needed. The empty message is padding alone.
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const Case& c : cases) {
    // Only the first 20 characters are traced, or a failure would print a million letters.
    SCOPED_TRACE(c.message.substr(0, 20));
    EXPECT_EQ(Hash(c.message), PackageLayout(c.standardHex));
    EXPECT_EQ(ComputePasswordDigest(c.message), PackageLayout(c.standardHex));
  }
}

TEST(SecHash, HashStringTakesZeroBytesAndFullLength) {
  const std::string withZero("a\0b", 3);
  SecDigest viaString{};
  TSecHash hash;
  hash.HashString(withZero, viaString.data());
  EXPECT_EQ(viaString, Hash(withZero));
  // These two would be equal if hashing stopped at the zero byte or dropped the last byte.
  EXPECT_NE(viaString, Hash("a"));
  EXPECT_NE(viaString, Hash(std::string("a\0", 2)));
}

TEST(Password, UnescapeDecodesEscapes) {
  struct Case {
    std::string text, decoded;
  };
  // Escapes are taken from left to right: in "$$$41" the first two characters give "$", and "$41"
  // then gives "A". "$00" yields a real zero byte, which counts in the returned length.
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"$$", "$"},
      {"a$$b$$", "a$b$"},
      {"$0a", "\x0A"},
      {"$0A", "\x0A"},
      {"$ff$FF$7e", "\xFF\xFF\x7E"},
      {"x$00y", std::string("x\0y", 3)},
      {"$$$41", "$A"},
      {"\xE4$20", "\xE4 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Old text in the output must be replaced, not added to.
    std::string decoded = "old contents";
    EXPECT_EQ(UnescapePassword(c.text, decoded), static_cast<std::int32_t>(c.decoded.size()));
    EXPECT_EQ(decoded, c.decoded);
  }
}

TEST(Password, UnescapeRejectsBrokenEscapes) {
  // Covers a lone "$" at the end, a missing second digit and characters that are not hex digits.
  // In "$41$z" the first escape is good, but the whole text is still refused.
  for (const char* text : {"$", "abc$", "$x", "ab$0", "$0g", "$g0", "$0$", "ok$$$", "$41$z"}) {
    SCOPED_TRACE(text);
    std::string decoded = "old contents";
    // -1 marks the failure, since 0 is the valid result for an empty password.
    EXPECT_EQ(UnescapePassword(text, decoded), -1);
    EXPECT_TRUE(decoded.empty());
  }
}

TEST(Password, EscapedDollarHashesAsOneByte) {
  std::string decoded;
  ASSERT_EQ(UnescapePassword("a$$", decoded), 2);
  // The digest is taken over the decoded bytes, so a caller has to unescape first.
  EXPECT_EQ(ComputePasswordDigest(decoded), Hash("a$"));
}

TEST(Password, DigestMatchesOnlyTheSameBytes) {
  const SecDigest computed = ComputePasswordDigest("secret");
  SecDigest stored = computed;
  EXPECT_TRUE(DigestMatches(computed, stored.data()));

  // A single flipped bit in the last byte, and further down in the first, shows that the
  // comparison reaches both ends.
  stored[19] ^= 0x01;
  EXPECT_FALSE(DigestMatches(computed, stored.data()));

  stored = computed;
  stored[0] ^= 0x80;
  EXPECT_FALSE(DigestMatches(computed, stored.data()));

  // A package holding the standard byte order does not match.
  SecDigest standardOrder{};
  // Undoes the word layout by reversing each group of four: byte 0 is taken from computed[3].
  for (int i = 0; i < 20; ++i) standardOrder[i] = computed[4 * (i / 4) + 3 - i % 4];
  EXPECT_FALSE(DigestMatches(computed, standardOrder.data()));
}

}  // namespace
}  // namespace sdf
