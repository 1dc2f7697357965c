/*
 * Encrypts the same bytes with the test support's AesCbcEncrypt and with OpenSSL's AES-256-CBC and
 * expects identical output for three passwords.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "tests/support/package_builder.h"

namespace sdf::test {
namespace {

std::string OpenSslCbc(const std::string& plain, const std::string& password) {
  unsigned char key[32] = {};
  // The password's bytes are the key itself: a short one leaves zeros behind it and bytes after
  // the 32nd are dropped, so "k" becomes 0x6B followed by 31 zeros.
  for (std::size_t i = 0; i < password.size() && i < 32; ++i) key[i] = static_cast<unsigned char>(password[i]);
  const unsigned char iv[16] = {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  std::string out(plain.size() + 16, '\0');
  int length = 0, last = 0;
  auto* data = reinterpret_cast<unsigned char*>(&out[0]);
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv);
  // Without padding the input must be a multiple of 16 bytes long, or the final call fails; the
  // test's 592 bytes fill 37 blocks exactly.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  EVP_EncryptUpdate(ctx.get(), data, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx.get(), data + length, &last);
  out.resize(static_cast<std::size_t>(length + last));
  return out;
}

// The test packages' own cipher against an independent one, over every key length that
// matters (short, exactly 32, longer).
TEST(PackageBuilderOracle, EncryptorAgreesWithOpenSsl) {
  std::string plain(16 * 37, '\0');
  // As 97 is odd, the pattern repeats only after 256 bytes, so neighbouring blocks differ.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>((i * 97 + 13) & 0xFF);
  for (const std::string& password : {std::string("k"), std::string(32, '\xFE'),
                                      std::string("0123456789abcdef0123456789ABCDEF-tail")}) {
    EXPECT_EQ(AesCbcEncrypt(plain, password), OpenSslCbc(plain, password)) << password.size();
  }
}

}  // namespace
}  // namespace sdf::test
