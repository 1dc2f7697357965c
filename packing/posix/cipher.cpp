// The POSIX cipher: OpenSSL's EVP interface, which uses the processor's AES instructions.
#include "packing/cipher.h"

#include <openssl/evp.h>

#include <climits>

#include "packing/pack_error.h"

namespace sdf::tools {

struct TCbcEncryptor::TState {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> Context{EVP_CIPHER_CTX_new(),
                                                                          EVP_CIPHER_CTX_free};
};

TCbcEncryptor::TCbcEncryptor(const AesKey256& key) : state_(std::make_unique<TState>()) {
  const unsigned char iv[16] = {};
  EVP_CIPHER_CTX* context = state_->Context.get();
  if (!context || EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
    throw EPackError("the cipher cannot start");
  }
}

TCbcEncryptor::~TCbcEncryptor() = default;

void TCbcEncryptor::Encrypt(std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    // EVP takes an int count; a slice of at most 1 GiB keeps to whole blocks.
    const std::size_t slice = count < (1u << 30) ? count : (1u << 30);
    int written = 0;
    if (EVP_EncryptUpdate(state_->Context.get(), data, &written, data, static_cast<int>(slice)) !=
            1 ||
        static_cast<std::size_t>(written) != slice) {
      throw EPackError("encryption failed");
    }
    data += slice;
    count -= slice;
  }
}

}  // namespace sdf::tools
