#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/package_builder.h"

namespace sdf::test {
namespace {

// The test packages are only as good as their cipher: FIPS-197 appendix C.3.
TEST(PackageBuilder, EncryptorMatchesTheAes256ExampleVector) {
  std::uint8_t key[32];
  std::uint8_t plain[16];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 16; ++i) plain[i] = static_cast<std::uint8_t>(i * 0x11);
  const std::uint8_t expected[16] = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                     0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
  std::uint8_t out[16];
  AesEncryptBlock(key, plain, out);
  EXPECT_EQ(std::memcmp(out, expected, 16), 0);
}

TEST(PackageBuilder, CbcChainsBlocksFromAZeroIv) {
  const std::string plain(32, '\0');
  const std::string cipher = AesCbcEncrypt(plain, "pw");
  ASSERT_EQ(cipher.size(), 32u);
  // Equal plain blocks give different cipher blocks only through the chain.
  EXPECT_NE(cipher.substr(0, 16), cipher.substr(16, 16));
  std::uint8_t key[32] = {'p', 'w'};
  std::uint8_t first[16];
  AesEncryptBlock(key, reinterpret_cast<const std::uint8_t*>(plain.data()), first);
  EXPECT_EQ(std::memcmp(cipher.data(), first, 16), 0);
}

}  // namespace
}  // namespace sdf::test
