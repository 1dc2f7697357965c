// The cipher and the digest against OpenSSL as an independent implementation.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "crypto/aes.h"
#include "crypto/password.h"
#include "tests/support/crypto_streams.h"

namespace sdf {
namespace {

using namespace test;

// OpenSSL's AES-256-CBC without padding; false when OpenSSL refuses the input.
bool OpenSslDecrypt(const std::string& cipher, const AesKey256& key, std::string& plain) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  // CBC mixes the iv into the first plaintext block only, so a different iv on either side would
  // make just the first 16 bytes disagree.
  const std::uint8_t iv[16] = {};
  // EVP_DecryptUpdate may write up to a block more than it is given. The extra 16 bytes cover that
  // and also keep &plain[0] a real buffer when the cipher is empty.
  plain.assign(cipher.size() + 16, '\0');
  int n = 0, tail = 0;
  auto* out = reinterpret_cast<unsigned char*>(&plain[0]);
  // The chain stops at the first refusal. With padding off, Final fails when a partial block is
  // left: 17 bytes give n = 16 from Update and one byte that Final rejects.
  const bool ok =
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(cipher.data()),
                        static_cast<int>(cipher.size())) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), out + n, &tail) == 1;
  plain.resize(static_cast<std::size_t>(n + tail));
  return ok;
}

std::string StandardSha1(const std::string& message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(message.data(), message.size(), digest, &length, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// Our stream loop over memory streams; the error text, or empty on success.
std::string OursDecrypt(const std::string& cipher, const AesKey256& key, AesPath path,
                        std::string& plain) {
  TMemoryStream source, dest;
  LoadStream(source, cipher);
  try {
    AesDecryptStream(source, 0, key, AesProgressProc{}, dest, AesBlock{}, path);
  } catch (const EAESError& e) {
    // On this path plain keeps what the caller passed in, so only an empty return value vouches
    // for it.
    return e.what();
  }
  plain = StreamBytes(dest);
  return "";
}

// GetParam() supplies the AES path that each test hands to OursDecrypt; the OpenSSL side does not
// depend on it.
class OracleAes : public AesPathTest {};

TEST_P(OracleAes, CbcDecryptionEqualsOpenSsl) {
  const AesKey256 key = MakeAesKey(RandomBytes(32, 41));
  // No block, one block, 100, 200 and 65537 blocks: all multiples of 16, since neither side pads.
  for (std::size_t length : {0u, 16u, 1600u, 3200u, (1u << 20) + 16u}) {
    SCOPED_TRACE(length);
    const std::string cipher = RandomBytes(length, static_cast<std::uint32_t>(length));
    std::string expected, ours;
    ASSERT_TRUE(OpenSslDecrypt(cipher, key, expected));
    EXPECT_EQ(OursDecrypt(cipher, key, GetParam(), ours), "");
    EXPECT_EQ(ours, expected);
  }
}

TEST_P(OracleAes, BothRefuseAPartialBlock) {
  const AesKey256 key = MakeAesKey("k");
  // One whole block and one byte over, the smallest excess that can follow a full block.
  const std::string cipher = RandomBytes(17, 17);
  std::string expected, ours;
  EXPECT_FALSE(OpenSslDecrypt(cipher, key, expected));
  EXPECT_EQ(OursDecrypt(cipher, key, GetParam(), ours), "Invalid buffer size for decryption");
}

TEST_P(OracleAes, OnlyTheFirst32PasswordBytesEnterTheKey) {
  const std::string password = RandomBytes(40, 40);
  AesKey256 openSslKey{};
  std::copy_n(password.begin(), 32, openSslKey.begin());
  const std::string cipher = RandomBytes(160, 160);
  std::string expected, ours;
  ASSERT_TRUE(OpenSslDecrypt(cipher, openSslKey, expected));
  EXPECT_EQ(OursDecrypt(cipher, MakeAesKey(password), GetParam(), ours), "");
  EXPECT_EQ(ours, expected);

  // Same key, yet the digest sees all 40 bytes.
  std::string other = password;
  // Index 39 lies beyond the 32 bytes copied into the key, so the change can show only in the
  // digest.
  other[39] ^= 1;
  EXPECT_EQ(MakeAesKey(other), MakeAesKey(password));
  EXPECT_NE(ComputePasswordDigest(other), ComputePasswordDigest(password));
}

SDF_INSTANTIATE_FOR_EVERY_AES_PATH(OracleAes);

// Every length around the padding boundaries of one and two blocks.
TEST(OracleSha1, DigestIsOpenSslsWithEachWordReversed) {
  // SHA-1 appends at least 9 bytes, so 55 bytes still fit one 64-byte block and 56 need a second;
  // the same step comes at 119 and 120.
  for (std::size_t length = 0; length <= 130; ++length) {
    SCOPED_TRACE(length);
    const std::string message = RandomBytes(length, static_cast<std::uint32_t>(1000 + length));
    const std::string standard = StandardSha1(message);
    ASSERT_EQ(standard.size(), 20u);
    const SecDigest ours = ComputePasswordDigest(message);
    // The index mirrors each group of four: i = 0 reads standard[3], i = 3 reads standard[0], i =
    // 4 reads standard[7].
    for (std::size_t i = 0; i < 20; ++i)
      EXPECT_EQ(ours[i], static_cast<std::uint8_t>(standard[4 * (i / 4) + 3 - i % 4]));
  }
}

}  // namespace
}  // namespace sdf
