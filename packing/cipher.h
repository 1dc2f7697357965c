// AES-256-CBC encryption, the one step of packing the core does not have (it only decrypts).
// One backend per platform: OpenSSL's EVP on POSIX, Windows CNG on Windows. Both give the bytes
// of FIPS-197 AES in CBC mode, so a package is the same whichever system made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "crypto/aes.h"

namespace sdf::tools {

class TCbcEncryptor {
 public:
  // A chain that starts with a zero IV, as every stream of a package does.
  explicit TCbcEncryptor(const AesKey256& key);
  ~TCbcEncryptor();
  TCbcEncryptor(const TCbcEncryptor&) = delete;
  TCbcEncryptor& operator=(const TCbcEncryptor&) = delete;

  // Encrypts count bytes in place, a multiple of 16, continuing the chain. Raises EPackError
  // when the backend fails.
  void Encrypt(std::uint8_t* data, std::size_t count);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// One whole stream (a name block): a fresh chain over plain, a multiple of 16 bytes.
std::string EncryptBlocks(const std::string& plain, const AesKey256& key);

}  // namespace sdf::tools
