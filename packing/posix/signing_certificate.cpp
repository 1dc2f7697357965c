/*
 * Loads the certificate that the signing options name and tests its dates and permitted uses.
 * SigningCertificate finds it in a PEM, DER or PKCS#12 file, and CertificateUnfitness returns the
 * first objection as text. An unreadable certificate gives an empty answer just as a fit one does,
 * so callers must not take empty as proof that it was read.
 */
#include "packing/signing_certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace sdf::tools {

namespace {

template <typename T, void (*Free)(T*)>
struct TFree {
  void operator()(T* p) const { Free(p); }
};
using TX509 = std::unique_ptr<X509, TFree<X509, X509_free>>;
using TBio = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;
using TPkcs12 = std::unique_ptr<PKCS12, TFree<PKCS12, PKCS12_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY, EVP_PKEY_free>>;
// Frees the certificates along with the stack; sk_X509_free would release the stack alone.
void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_pop_free(certificates, X509_free); }
using TCertificates = std::unique_ptr<STACK_OF(X509), TFree<STACK_OF(X509), FreeCertificates>>;

// Empty when the file cannot be read.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The first line, as the signer reads a password file.
std::string PasswordOf(const std::string& path) {
  std::string text = ReadAll(path);
  // Without a newline find gives npos, and substr keeps the whole text.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

TX509 SigningCertificate(const TSignOptions& o, const std::string& typed) {
  if (o.Pkcs12.empty()) {
    // The first certificate of a chain file is the signer's.
    const std::string pem = ReadAll(o.Cert);
    TBio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    TX509 certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate) {
      // The PEM attempt has consumed the first BIO, so the DER attempt needs a fresh one.
      bio.reset(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
      certificate.reset(bio ? d2i_X509_bio(bio.get(), nullptr) : nullptr);
    }
    return certificate;
  }
  const std::string der = ReadAll(o.Pkcs12);
  TBio bio(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
  TPkcs12 p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
  if (!p12) return nullptr;
  std::string password = o.PasswordFile.empty() ? typed : PasswordOf(o.PasswordFile);
  // A typed password carries the newline that SignerInput adds for the signer; left on, it would
  // count as part of the password.
  if (!password.empty() && password.back() == '\n') password.pop_back();
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* chain = nullptr;
  const bool parsed = PKCS12_parse(p12.get(), password.c_str(), &key, &certificate, &chain) == 1;
  OPENSSL_cleanse(password.data(), password.size());
  // Key, chain and certificate get owners before the result is looked at, so they are freed on
  // either path.
  TKey ownedKey(key);
  TCertificates ownedChain(chain);
  TX509 owned(certificate);
  return parsed ? std::move(owned) : nullptr;
}

}  // namespace

std::string CertificateUnfitness(const TSignOptions& options, const std::string& typed) {
  const TX509 certificate = SigningCertificate(options, typed);
  // A failed attempt, such as PEM on a DER file, leaves entries in OpenSSL's error queue that
  // later calls could mistake for their own.
  ERR_clear_error();
  if (!certificate) return {};
  // The comparison returns 0 for a time it cannot read, so both date tests include 0 and treat
  // such a date as unfit.
  if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0) {
    return "the certificate has expired";
  }
  if (X509_cmp_current_time(X509_get0_notBefore(certificate.get())) >= 0) {
    return "the certificate is not valid yet";
  }
  // A certificate without a usage extension is not restricted by it, so each usage is tested only
  // when its flag says the extension is there.
  const std::uint32_t flags = X509_get_extension_flags(certificate.get());
  if ((flags & EXFLAG_XKUSAGE) != 0 && (X509_get_extended_key_usage(certificate.get()) & XKU_CODE_SIGN) == 0) {
    return "the certificate is not for code signing (its extended key usage leaves it out)";
  }
  if ((flags & EXFLAG_KUSAGE) != 0 && (X509_get_key_usage(certificate.get()) & KU_DIGITAL_SIGNATURE) == 0) {
    return "the certificate is not for signing (its key usage leaves digital signatures out)";
  }
  return {};
}

}  // namespace sdf::tools
