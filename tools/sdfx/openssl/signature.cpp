/*
 * Checks the Authenticode signatures of an executable with OpenSSL. CheckSignature takes the
 * PKCS#7 blobs from the file's certificate table and hands each to CheckOne, which asks up to
 * three separate questions: whether the file still has the signed digest, whether the signer's
 * signature covers that digest, and, given a CA file, whether the signer's chain leads to it. The
 * first signature fills the report and later ones can only worsen it. Findings about a signature
 * go into the report, while a file that cannot be read raises EFailure.
 */
#include "tools/sdfx/signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "package/pe_image.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools {

namespace {

// The free function is part of the type, so these pointers carry no deleter of their own and free
// their object on each way out, early returns and exceptions included.
template <typename T, void (*Free)(T*)>
struct TFree {
  void operator()(T* p) const { Free(p); }
};
using TPkcs7 = std::unique_ptr<PKCS7, TFree<PKCS7, PKCS7_free>>;
using TDigestInfo = std::unique_ptr<X509_SIG, TFree<X509_SIG, X509_SIG_free>>;
using TBio = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;
using TStore = std::unique_ptr<X509_STORE, TFree<X509_STORE, X509_STORE_free>>;
using TMdContext = std::unique_ptr<EVP_MD_CTX, TFree<EVP_MD_CTX, EVP_MD_CTX_free>>;
using TStoreContext = std::unique_ptr<X509_STORE_CTX, TFree<X509_STORE_CTX, X509_STORE_CTX_free>>;

// Frees the stack alone: PKCS7_get0_signers lends certificates that still belong to the PKCS7, and
// freeing them here would free them twice.
void FreeCertificates(STACK_OF(X509) * certificates) { sk_X509_free(certificates); }
using TCertificates = std::unique_ptr<STACK_OF(X509), TFree<STACK_OF(X509), FreeCertificates>>;

constexpr char kIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";  // SPC_INDIRECT_DATA_OBJID

std::string NameText(const X509_NAME* name) {
  TBio bio(BIO_new(BIO_s_mem()));
  // Without XN_FLAG_SPC_EQ a field reads CN=Name, not CN = Name; without ASN1_STRFLGS_ESC_MSB
  // letters beyond ASCII stay as UTF-8 and are not turned into escapes.
  X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~XN_FLAG_SPC_EQ & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  // The data belongs to the BIO and has no closing zero, so it is copied by length before the BIO
  // goes.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// Whether signer's chain, completed from the signature's own certificates, leads to a
// certificate of store; the reason when it does not.
bool ChainVerifies(X509* signer, PKCS7* p7, X509_STORE* store, std::string& reason) {
  TStoreContext context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store, signer, p7->d.sign->cert) != 1) {
    reason = "cannot check the chain";
    return false;
  }
  if (X509_verify_cert(context.get()) != 1) {
    reason = X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
    return false;
  }
  // The chain check above is given no purpose, so code signing is asked for here. A certificate
  // without the extended key usage extension is not restricted and passes.
  if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0 &&
      (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) == 0) {
    reason = "the signer's certificate is not for code signing";
    return false;
  }
  return true;
}

// A short read counts as failure, so a digest is never taken over bytes that were not read.
bool ReadAt(TStream& file, std::int32_t position, void* buffer, std::int32_t count) {
  return file.SeekTo(position, 0) == position && file.ReadBlock(buffer, count) == count;
}

// The digest of the file as Authenticode counts it.
std::optional<std::vector<unsigned char>> FileDigest(TStream& file, const TPeSigningLayout& layout,
                                                     const EVP_MD* md) {
  TMdContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) return std::nullopt;
  std::vector<unsigned char> chunk(TStream::CopyChunk);
  for (const auto& [first, end] : AuthenticodeRanges(layout)) {
    // Ranges are half-open, and each is read in pieces of at most CopyChunk bytes: one of two and
    // a half chunks takes three reads. Positions are absolute, so the file can be digested again
    // for the next signature wherever the last one left it.
    for (std::int32_t at = first; at < end;) {
      const std::int32_t count = std::min<std::int32_t>(end - at, TStream::CopyChunk);
      if (!ReadAt(file, at, chunk.data(), count) ||
          EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(count)) != 1) {
        return std::nullopt;
      }
      at += count;
    }
  }
  std::vector<unsigned char> digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
  digest.resize(length);
  return digest;
}

// The signed content (SpcIndirectDataContent): its whole DER and its value without the outer
// tag and length, which is what the signer's messageDigest attribute covers in Authenticode.
struct TSignedContent {
  // Both pointers are borrowed from the PKCS7 and hold only while it lives.
  const unsigned char* Der = nullptr;
  long DerLength = 0;
  const unsigned char* Value = nullptr;
  long ValueLength = 0;
};

std::optional<TSignedContent> SignedContent(PKCS7* p7) {
  if (!PKCS7_type_is_signed(p7) || p7->d.sign == nullptr || p7->d.sign->contents == nullptr) {
    return std::nullopt;
  }
  PKCS7* contents = p7->d.sign->contents;
  char oid[64];
  // The last argument asks for the dotted number even where OpenSSL has a name for the type, so
  // the text can be compared with kIndirectDataOid.
  if (OBJ_obj2txt(oid, sizeof oid, contents->type, 1) <= 0 || std::string(oid) != kIndirectDataOid ||
      contents->d.other == nullptr || contents->d.other->type != V_ASN1_SEQUENCE) {
    return std::nullopt;
  }
  const ASN1_STRING* sequence = contents->d.other->value.sequence;
  TSignedContent c;
  c.Der = ASN1_STRING_get0_data(sequence);
  c.DerLength = ASN1_STRING_length(sequence);
  const unsigned char* p = c.Der;
  int tag = 0, cls = 0;
  // Moves p past the tag and length; bit 0x80 of the result marks an error. The value must end
  // exactly where the DER does: for 30 4C and 76 more bytes, DerLength is 78, Value starts at
  // offset 2 and ValueLength is 76.
  const int info = ASN1_get_object(&p, &c.ValueLength, &tag, &cls, c.DerLength);
  if ((info & 0x80) != 0 || tag != V_ASN1_SEQUENCE || p + c.ValueLength != c.Der + c.DerLength) {
    return std::nullopt;
  }
  c.Value = p;
  return c;
}

// SpcIndirectDataContent ::= SEQUENCE { data SpcAttributeTypeAndOptionalValue,
//                                       messageDigest DigestInfo }
TDigestInfo SignedDigest(const TSignedContent& c) {
  const unsigned char* p = c.Value;
  const unsigned char* const end = c.Value + c.ValueLength;
  long length = 0;
  int tag = 0, cls = 0;
  const int info = ASN1_get_object(&p, &length, &tag, &cls, end - p);
  if ((info & 0x80) != 0 || tag != V_ASN1_SEQUENCE || length > end - p) return nullptr;
  p += length;  // past SpcAttributeTypeAndOptionalValue
  // X509_SIG has the same layout as DigestInfo, an algorithm and an octet string, so its parser
  // serves here. It returns null for malformed data.
  return TDigestInfo(d2i_X509_SIG(nullptr, &p, end - p));
}

// The signer's signature over its attributes, and their messageDigest over the content; the
// chain is left to ChainVerifies.
bool SignatureMatches(PKCS7* p7, const TSignedContent& c) {
  TStore none(X509_STORE_new());
  TBio content(BIO_new_mem_buf(c.Value, static_cast<int>(c.ValueLength)));
  // PKCS7_NOVERIFY leaves the chain out, so success says that the signature fits its certificate,
  // not that the certificate is trusted. The content is passed in because the digest must run over
  // the bare value.
  return none && content &&
         PKCS7_verify(p7, nullptr, none.get(), content.get(), nullptr,
                      PKCS7_NOVERIFY | PKCS7_BINARY) == 1;
}

// One PKCS#7 signature of the table, against the file's digest and, given a store, the chain.
TSignatureReport CheckOne(TStream& file, const TPeSigningLayout& layout,
                          const std::vector<unsigned char>& pkcs7, X509_STORE* store) {
  TSignatureReport r;
  r.Signed = true;
  const unsigned char* der = pkcs7.data();
  TPkcs7 p7(d2i_PKCS7(nullptr, &der, static_cast<long>(pkcs7.size())));
  const auto content = p7 ? SignedContent(p7.get()) : std::nullopt;
  const TDigestInfo signedDigest = content ? SignedDigest(*content) : nullptr;
  // Each step above hands on an empty result, so this one test covers a blob that does not parse,
  // content of another type and a malformed digest.
  if (!signedDigest) {
    ERR_clear_error();
    r.Problem = "the signature is no Authenticode PKCS#7 signature";
    return r;
  }

  TCertificates signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
  // Only the first signer is named and has its chain checked; without one, SignatureValid below
  // stays false.
  X509* signer = signers && sk_X509_num(signers.get()) > 0 ? sk_X509_value(signers.get(), 0) : nullptr;
  if (signer != nullptr) {
    r.Subject = NameText(X509_get_subject_name(signer));
    r.Issuer = NameText(X509_get_issuer_name(signer));
  }

  const X509_ALGOR* algorithm = nullptr;
  const ASN1_OCTET_STRING* digest = nullptr;
  X509_SIG_get0(signedDigest.get(), &algorithm, &digest);
  const int nid = OBJ_obj2nid(algorithm->algorithm);
  const EVP_MD* md = nid == NID_sha256 ? EVP_sha256() : nid == NID_sha1 ? EVP_sha1() : nullptr;
  if (md == nullptr) {
    r.Problem = "the signed digest's algorithm is neither SHA-256 nor SHA-1";
    return r;
  }
  r.DigestName = nid == NID_sha256 ? "SHA-256" : "SHA-1";
  const auto computed = FileDigest(file, layout, md);
  if (!computed) throw EFailure(FailureKind::Io, "cannot read the file to digest it");
  // The lengths are compared first, since std::equal reads as many bytes from the signed digest as
  // were computed. A file changed after signing fails here even though its signature may still be
  // valid.
  r.DigestMatches = static_cast<int>(computed->size()) == ASN1_STRING_length(digest) &&
                    std::equal(computed->begin(), computed->end(), ASN1_STRING_get0_data(digest));

  r.SignatureValid = signer != nullptr && SignatureMatches(p7.get(), *content);
  if (!r.SignatureValid) r.Problem = "the signature does not match the signed digest";
  // Empties OpenSSL's error queue, so that errors from this signature are not taken for those of a
  // later call.
  ERR_clear_error();

  if (store != nullptr) {
    r.ChainVerifies = signer != nullptr && ChainVerifies(signer, p7.get(), store, r.ChainDetail);
    ERR_clear_error();
  }
  return r;
}

}  // namespace

TSignatureReport CheckSignature(TStream& file, const std::string&, const std::string& caFile) {
  std::vector<std::vector<unsigned char>> signatures;
  TSignatureReport r = ReadSignatureTable(file, signatures);
  if (signatures.empty()) return r;
  const auto layout = ReadPeSigningLayout(file);
  TStore store;
  // Without a CA file store stays null, and CheckOne leaves the chain unchecked.
  if (!caFile.empty()) {
    store.reset(X509_STORE_new());
    if (!store || X509_STORE_load_file(store.get(), caFile.c_str()) != 1) {
      ERR_clear_error();
      throw EFailure(FailureKind::Io, "cannot read the CA file " + caFile);
    }
  }
  r = CheckOne(file, *layout, signatures.front(), store.get());
  // Set after CheckOne, whose result replaces the whole report.
  r.TrustAnchor = caFile;
  // Any later signature that is broken, or untrusted where trust is checked, fails the file.
  for (std::size_t i = 1; i < signatures.size() && r.Intact(); ++i) {
    const TSignatureReport other = CheckOne(file, *layout, signatures[i], store.get());
    if (other.Intact() && (!store || other.Trusted())) continue;
    const std::string problem = "its certificate table's signature " + std::to_string(i + 1) +
                                " fails: " +
                                (other.Intact() ? other.ChainDetail : other.Problem);
    // A signature that is intact but not trusted takes away only the chain's verdict; a broken one
    // makes the signature itself invalid. The number in the message counts from 1, so index 1 is
    // signature 2.
    if (other.Intact()) {
      r.ChainVerifies = false;
      r.ChainDetail = problem;
    } else {
      r.SignatureValid = false;
      r.Problem = problem;
    }
  }
  return r;
}

}  // namespace sdf::tools
