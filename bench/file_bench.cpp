// File-to-file decryption through DecryptFileStream; bench/run times it as a process against
// cp of the same file, both started the same way, and compares the output with the plain text.
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "crypto/decrypt.h"
#include "os/file.h"
#include "streams/stream.h"

namespace bench {
namespace {

const char* const kPassword = "bench password";

bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& data) {
  sdf::TFileStream file(path, os::ModeCreate);
  return file.WriteBlock(data.data(), static_cast<std::int32_t>(data.size())) ==
         static_cast<std::int32_t>(data.size());
}

}  // namespace

// plain: random bytes; cipher: the same encrypted by OpenSSL as a package stores contents.
int RunMakeFile(const std::string& cipherPath, const std::string& plainPath, std::size_t mib) {
  std::vector<std::uint8_t> plain(mib * kMiB), cipher(plain.size());
  FillRandom(plain.data(), plain.size(), 0xF11E);
  const sdf::AesKey256 key = sdf::MakeAesKey(kPassword);
  const unsigned char iv[16] = {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  int n = 0, tail = 0;
  const bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) &&
                  EVP_CIPHER_CTX_set_padding(ctx.get(), 0) &&
                  EVP_EncryptUpdate(ctx.get(), cipher.data(), &n, plain.data(),
                                    static_cast<int>(plain.size())) &&
                  EVP_EncryptFinal_ex(ctx.get(), cipher.data() + n, &tail);
  return ok && WriteWhole(cipherPath, cipher) && WriteWhole(plainPath, plain) ? 0 : 1;
}

// One run into a new file, as cp gets it.
int RunDecryptFile(const std::string& from, const std::string& to) {
  const sdf::AesKey256 key = sdf::MakeAesKey(kPassword);
  sdf::TFileStream source(from, os::AccessRead | os::ShareDenyNone);
  sdf::TFileStream dest(to, os::ModeCreate);
  std::int32_t total = 0;
  return sdf::DecryptFileStream(source, dest, key, total, {}) ? 0 : 1;
}

}  // namespace bench
