/*
 * Encrypts a copy of the text in place, on a temporary encryptor nobody else continues.
 */
#include "packing/cipher.h"

namespace sdf::tools {

std::string EncryptBlocks(const std::string& plain, const AesKey256& key) {
  std::string out = plain;
  TCbcEncryptor(key).Encrypt(reinterpret_cast<std::uint8_t*>(&out[0]), out.size());
  return out;
}

}  // namespace sdf::tools
