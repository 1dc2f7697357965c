// The Windows cipher: CNG's AES in CBC mode. BCryptEncrypt writes the last cipher block back
// into the IV buffer, so one buffer carries the chain from call to call.
#include "packing/cipher.h"

#include <windows.h>
#include <bcrypt.h>

#include <array>

#include "packing/pack_error.h"

namespace sdf::tools {

namespace {

bool Ok(NTSTATUS status) { return status >= 0; }

}  // namespace

struct TCbcEncryptor::TState {
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  BCRYPT_KEY_HANDLE Key = nullptr;
  std::array<UCHAR, 16> Chain{};
  ~TState() {
    if (Key) BCryptDestroyKey(Key);
    if (Algorithm) BCryptCloseAlgorithmProvider(Algorithm, 0);
  }
};

TCbcEncryptor::TCbcEncryptor(const AesKey256& key) : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  AesKey256 secret = key;  // BCryptGenerateSymmetricKey takes a non-const buffer
  if (!Ok(BCryptOpenAlgorithmProvider(&s.Algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)) ||
      !Ok(BCryptSetProperty(s.Algorithm, BCRYPT_CHAINING_MODE,
                            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                            sizeof(BCRYPT_CHAIN_MODE_CBC), 0)) ||
      !Ok(BCryptGenerateSymmetricKey(s.Algorithm, &s.Key, nullptr, 0, secret.data(),
                                     static_cast<ULONG>(secret.size()), 0))) {
    throw EPackError("the cipher cannot start (Windows CNG)");
  }
}

TCbcEncryptor::~TCbcEncryptor() = default;

void TCbcEncryptor::Encrypt(std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const std::size_t slice = count < (1u << 30) ? count : (1u << 30);
    ULONG written = 0;
    if (!Ok(BCryptEncrypt(state_->Key, data, static_cast<ULONG>(slice), nullptr,
                          state_->Chain.data(), static_cast<ULONG>(state_->Chain.size()), data,
                          static_cast<ULONG>(slice), &written, 0)) ||
        written != slice) {
      throw EPackError("encryption failed (Windows CNG)");
    }
    data += slice;
    count -= slice;
  }
}

}  // namespace sdf::tools
