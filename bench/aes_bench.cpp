// In-memory AES-256-CBC decryption: one of our paths against OpenSSL's EVP, whose own path
// follows OPENSSL_ia32cap (bench/run switches its AES instructions off for the table path).
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "crypto/aes.h"

namespace bench {
namespace {

// Times AES-256-CBC decryption of one random buffer by a chosen path of this program and by
// OpenSSL, and prints a line of seconds for each. RunAes turns down a path the processor lacks,
// expands its own key once before the timing and lets Turns alternate the two contenders. The
// outputs are compared before anything is reported, so a wrong result gives an error and no
// figures.
struct Buffers {
  // The 16 spare bytes are there because EVP_DecryptUpdate may need room for one block beyond its
  // input length.
  explicit Buffers(std::size_t mib) : in(mib * kMiB), out(mib * kMiB + 16) {
    FillRandom(in.data(), in.size(), 0x5EED);
    FillRandom(key.data(), key.size(), 0x4B4559);
  }
  std::vector<std::uint8_t> in, out;
  sdf::AesKey256 key{};
};

}  // namespace

// Ours and OpenSSL's EVP in turns on the same buffers; both outputs are compared.
int RunAes(const std::string& pathName, std::size_t mib) {
  // A name other than table or wide selects Instructions.
  const sdf::AesPath path = pathName == "table"  ? sdf::AesPath::Table
                            : pathName == "wide" ? sdf::AesPath::WideInstructions
                                                 : sdf::AesPath::Instructions;
  if ((path == sdf::AesPath::Instructions && !sdf::AesInstructionsAvailable()) ||
      (path == sdf::AesPath::WideInstructions && !sdf::AesWideInstructionsAvailable())) {
    std::fprintf(stderr, "the processor lacks these AES instructions\n");
    return 1;
  }
  Buffers b(mib);
  sdf::AesDecryptionSchedule schedule;
  sdf::AesExpandDecryptionKey(b.key, schedule);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  const unsigned char iv[16] = {};
  std::vector<std::uint8_t> ours(b.out.size());
  bool ok = true;
  const auto seconds = Turns(
      Rounds(),
      {[&] {
         sdf::AesBlock chain{};
         sdf::AesDecryptCbc(schedule, b.in.data(), ours.data(), b.in.size() / 16, chain, path);
       },
       [&] {
         int n = 0, tail = 0;
         // Padding is off because random input would not decrypt to valid padding and the final
         // call would fail. The length is passed as an int, so mib must stay below 2048.
         ok = ok && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, b.key.data(), iv) &&
              EVP_CIPHER_CTX_set_padding(ctx.get(), 0) &&
              EVP_DecryptUpdate(ctx.get(), b.out.data(), &n, b.in.data(),
                                static_cast<int>(b.in.size())) &&
              EVP_DecryptFinal_ex(ctx.get(), b.out.data() + n, &tail);
       }});
  // Only the input's length is compared; the spare bytes hold no result.
  if (!ok || std::memcmp(ours.data(), b.out.data(), b.in.size()) != 0) {
    std::fprintf(stderr, "the two ciphers disagree\n");
    return 1;
  }
  Report(("aes-" + pathName).c_str(), seconds[0]);
  Report("aes-openssl", seconds[1]);
  return 0;
}

}  // namespace bench
