// Authenticode on Windows: the system's own check decides (WinVerifyTrust, which digests the
// file and checks the chain against the machine's trust store and timestamps); the signer's
// names and the timestamp are read from the signature (CryptQueryObject, CryptMsgGetParam).
// A --ca file is checked on a chain engine of its own, whose only roots are that file's.
#include "tools/sdfx/signature.h"

#include <windows.h>
// after windows.h
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "common/user_path.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools {

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr char kRfc3161CounterSign[] = "1.3.6.1.4.1.311.3.3.1";

struct TCloseStore {
  void operator()(HCERTSTORE s) const { CertCloseStore(s, 0); }
};
struct TCloseMessage {
  void operator()(HCRYPTMSG m) const { CryptMsgClose(m); }
};
struct TFreeCertificate {
  void operator()(PCCERT_CONTEXT c) const { CertFreeCertificateContext(c); }
};
struct TFreeChain {
  void operator()(PCCERT_CHAIN_CONTEXT c) const { CertFreeCertificateChain(c); }
};
struct TFreeEngine {
  void operator()(HCERTCHAINENGINE e) const { CertFreeCertificateChainEngine(e); }
};
using TStore = std::unique_ptr<void, TCloseStore>;
using TMessage = std::unique_ptr<void, TCloseMessage>;
using TCertificate = std::unique_ptr<const CERT_CONTEXT, TFreeCertificate>;
using TChain = std::unique_ptr<const CERT_CHAIN_CONTEXT, TFreeChain>;
using TEngine = std::unique_ptr<void, TFreeEngine>;

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

// "CN=SDF Test Signer, O=Example Senders": the attributes in the order they are stored, as
// OpenSSL's one-line form prints them.
std::string NameText(CERT_NAME_BLOB& name) {
  const DWORD flags = CERT_X500_NAME_STR | CERT_NAME_STR_NO_QUOTING_FLAG;
  const DWORD size = CertNameToStrW(X509_ASN_ENCODING, &name, flags, nullptr, 0);
  std::vector<wchar_t> text(size + 1);
  CertNameToStrW(X509_ASN_ENCODING, &name, flags, text.data(), size);
  return Utf8(text.data());
}

std::vector<unsigned char> MessageParam(HCRYPTMSG message, DWORD type, DWORD index) {
  DWORD size = 0;
  if (!CryptMsgGetParam(message, type, index, nullptr, &size)) return {};
  std::vector<unsigned char> value(size);
  if (!CryptMsgGetParam(message, type, index, value.data(), &size)) return {};
  value.resize(size);
  return value;
}

template <typename T>
std::vector<unsigned char> Decoded(LPCSTR structType, const CRYPT_ATTR_BLOB& blob) {
  DWORD size = 0;
  if (!CryptDecodeObject(kEncoding, structType, blob.pbData, blob.cbData, 0, nullptr, &size)) return {};
  std::vector<unsigned char> value(size);
  if (!CryptDecodeObject(kEncoding, structType, blob.pbData, blob.cbData, 0, value.data(), &size) ||
      size < sizeof(T)) {
    return {};
  }
  return value;
}

const CRYPT_ATTRIBUTE* Attribute(const CRYPT_ATTRIBUTES& attributes, const char* oid) {
  for (DWORD i = 0; i < attributes.cAttr; ++i) {
    if (std::strcmp(attributes.rgAttr[i].pszObjId, oid) == 0 && attributes.rgAttr[i].cValue > 0) {
      return &attributes.rgAttr[i];
    }
  }
  return nullptr;
}

std::string TimeText(const FILETIME& time) {
  SYSTEMTIME t;
  if (!FileTimeToSystemTime(&time, &t)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return text;
}

// The time an older (PKCS#9) counter-signature vouches for; an RFC 3161 one is named only.
std::string Timestamp(const CMSG_SIGNER_INFO& signer) {
  if (const CRYPT_ATTRIBUTE* counter = Attribute(signer.UnauthAttrs, szOID_RSA_counterSign)) {
    const auto info = Decoded<CMSG_SIGNER_INFO>(PKCS7_SIGNER_INFO, counter->rgValue[0]);
    if (info.empty()) return "a counter-signature that cannot be read";
    const auto& counterSigner = *reinterpret_cast<const CMSG_SIGNER_INFO*>(info.data());
    if (const CRYPT_ATTRIBUTE* at = Attribute(counterSigner.AuthAttrs, szOID_RSA_signingTime)) {
      const auto time = Decoded<FILETIME>(szOID_RSA_signingTime, at->rgValue[0]);
      if (!time.empty()) return TimeText(*reinterpret_cast<const FILETIME*>(time.data()));
    }
    return "a counter-signature without a time";
  }
  if (Attribute(signer.UnauthAttrs, kRfc3161CounterSign) != nullptr) {
    return "an RFC 3161 timestamp (Windows checks it; its time is not shown here)";
  }
  return {};
}

std::string DigestName(const char* oid) {
  if (std::strcmp(oid, szOID_NIST_sha256) == 0) return "SHA-256";
  if (std::strcmp(oid, szOID_OIWSEC_sha1) == 0) return "SHA-1";
  return {};
}

// What the system's own check says of the file, with the machine's trust store; revocation is
// left to ChainStatus.
LONG SystemVerdict(const std::wstring& path) {
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = path.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG verdict = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return verdict;
}

std::string VerdictText(LONG verdict) {
  switch (verdict) {
    case CERT_E_UNTRUSTEDROOT: return "its root is not trusted";
    case CERT_E_CHAINING: return "no chain to a trusted root";
    case CERT_E_EXPIRED: return "a certificate has expired or is not yet valid";
    case CERT_E_WRONG_USAGE: return "the signer's certificate is not for code signing";
    case CERT_E_REVOKED: return "a certificate was revoked";
    case TRUST_E_EXPLICIT_DISTRUST: return "the signer is explicitly distrusted";
    case TRUST_E_CERT_SIGNATURE: return "a certificate's signature is broken";
    default: break;
  }
  char text[48];
  std::snprintf(text, sizeof text, "Windows answers 0x%08lX", static_cast<unsigned long>(verdict));
  return text;
}

// The signer's chain on engine (null: the machine's), completed from the signature's own
// certificates; revocation only from what is at hand offline.
TChain SignerChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT signer, HCERTSTORE certificates) {
  LPSTR codeSigning = const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = &codeSigning;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(engine, signer, nullptr, certificates, &para,
                               CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT |
                                   CERT_CHAIN_REVOCATION_CHECK_CACHE_ONLY,
                               nullptr, &chain)) {
    return nullptr;
  }
  return TChain(chain);
}

constexpr DWORD kRevocationUnknown = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

std::string ChainProblem(DWORD status) {
  if (status & CERT_TRUST_IS_REVOKED) return "a certificate was revoked";
  if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return "a certificate's signature is broken";
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) return "a certificate has expired or is not yet valid";
  if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) return "the signer's certificate is not for code signing";
  if (status & CERT_TRUST_IS_EXPLICIT_DISTRUST) return "a certificate is explicitly distrusted";
  if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) {
    return "the chain does not lead to it";
  }
  return "the chain is not valid";
}

std::string RevocationText(DWORD status) {
  if (status & CERT_TRUST_IS_REVOKED) return "revoked";
  if (status & kRevocationUnknown) return "not checked (no revocation information at hand offline)";
  return "none known";
}

// The certificates of a PEM file, in a store of their own.
TStore ReadCaFile(const std::string& caFile) {
  std::ifstream in(StreamPathOf(caFile), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!in.good() && !in.eof()) throw EFailure(FailureKind::Io, "cannot read the CA file " + caFile);
  constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----", kEnd[] = "-----END CERTIFICATE-----";
  int count = 0;
  for (std::size_t at = text.find(kBegin); store && at != std::string::npos; at = text.find(kBegin, at)) {
    const std::size_t end = text.find(kEnd, at);
    if (end == std::string::npos) break;
    const std::string block = text.substr(at, end + sizeof kEnd - 1 - at);
    at = end;
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                              nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                             der.data(), &size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_ALWAYS, nullptr)) {
      ++count;
    }
  }
  if (!store || count == 0) throw EFailure(FailureKind::Io, "cannot read the CA file " + caFile);
  return store;
}

// An engine of its own whose only roots are those of roots. Systems before Windows 7 (and Wine)
// take no exclusive roots: there the roots only join the search, and TrustedChainStatus
// accepts an untrusted root only when it is one of them.
TEngine CaEngine(HCERTSTORE roots) {
  HCERTCHAINENGINE engine = nullptr;
  CERT_CHAIN_ENGINE_CONFIG config{};
  config.cbSize = sizeof config;
  config.hExclusiveRoot = roots;
  if (CertCreateCertificateChainEngine(&config, &engine)) return TEngine(engine);
  config = {};
  config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, hExclusiveRoot);
  config.cAdditionalStore = 1;
  config.rghAdditionalStore = &roots;
  if (CertCreateCertificateChainEngine(&config, &engine)) return TEngine(engine);
  return nullptr;
}

// The chain's errors but revocation that could not be looked up offline, and an untrusted
// root that is one of roots (null: none is).
DWORD TrustedChainStatus(const CERT_CHAIN_CONTEXT& chain, HCERTSTORE roots) {
  DWORD status = chain.TrustStatus.dwErrorStatus & ~kRevocationUnknown;
  if (roots != nullptr && (status & CERT_TRUST_IS_UNTRUSTED_ROOT) && chain.cChain > 0) {
    const CERT_SIMPLE_CHAIN& simple = *chain.rgpChain[0];
    const PCCERT_CONTEXT root = simple.rgpElement[simple.cElement - 1]->pCertContext;
    const TCertificate known(CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0,
                                                        CERT_FIND_EXISTING, root, nullptr));
    if (known) status &= ~CERT_TRUST_IS_UNTRUSTED_ROOT;
  }
  return status;
}

// Fills r's chain fields: the signer's chain to a root of caFile only.
void CheckChainToCa(PCCERT_CONTEXT signer, HCERTSTORE certificates, const std::string& caFile,
                    TSignatureReport& r) {
  const TStore roots = ReadCaFile(caFile);
  const TEngine engine = CaEngine(roots.get());
  if (!engine) throw EFailure(FailureKind::Io, "cannot check a chain to the CA file " + caFile);
  r.TrustAnchor = caFile;
  const TChain chain = SignerChain(engine.get(), signer, certificates);
  if (!chain) {
    r.ChainVerifies = false;
    r.ChainDetail = "cannot build the chain";
    return;
  }
  const DWORD status = TrustedChainStatus(*chain, roots.get());
  r.ChainVerifies = status == CERT_TRUST_NO_ERROR;
  if (!*r.ChainVerifies) r.ChainDetail = ChainProblem(status);
  r.Revocation = RevocationText(chain->TrustStatus.dwErrorStatus);
}

// Fills r's chain fields from the system's verdict on the file and the machine's chain of the
// signer, which must end at a trusted root too (Wine's verdict accepts any root) and tells
// what is known of revocation. Time validity is the verdict's, which counts a timestamp.
void CheckChainBySystem(LONG verdict, PCCERT_CONTEXT signer, HCERTSTORE certificates,
                        TSignatureReport& r) {
  r.TrustAnchor = "a root Windows trusts";
  // A changed file is answered before the chain is looked at.
  const bool judged = verdict != TRUST_E_BAD_DIGEST;
  r.ChainVerifies = !judged || verdict == ERROR_SUCCESS;
  if (!*r.ChainVerifies) r.ChainDetail = VerdictText(verdict);
  const TChain chain = SignerChain(nullptr, signer, certificates);
  if (!chain) {
    if (!judged) r.ChainVerifies = false, r.ChainDetail = "cannot build the chain";
    return;
  }
  const DWORD status = TrustedChainStatus(*chain, nullptr) &
                       (CERT_TRUST_IS_REVOKED | CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN |
                        CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_EXPLICIT_DISTRUST);
  r.Revocation = RevocationText(chain->TrustStatus.dwErrorStatus);
  if (status != CERT_TRUST_NO_ERROR && *r.ChainVerifies) {
    r.ChainVerifies = false;
    r.ChainDetail = ChainProblem(status);
  }
}

}  // namespace

TSignatureReport CheckSignature(TStream& file, const std::string& path, const std::string& caFile) {
  std::vector<std::vector<unsigned char>> signatures;
  TSignatureReport r = ReadSignatureTable(file, signatures);
  if (signatures.empty()) return r;
  // Windows judges a file by the first signature of its table; one it never looks at could
  // carry what another reader of the table trusts, so such a file is not passed unchecked.
  if (signatures.size() > 1) {
    r.Problem = "its certificate table holds " + std::to_string(signatures.size()) +
                " signatures, and Windows checks only the first";
    return r;
  }
  std::vector<unsigned char>& pkcs7 = signatures.front();

  CERT_BLOB blob{static_cast<DWORD>(pkcs7.size()), pkcs7.data()};
  HCERTSTORE storeHandle = nullptr;
  HCRYPTMSG messageHandle = nullptr;
  if (!CryptQueryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                        CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &storeHandle,
                        &messageHandle, nullptr)) {
    r.Problem = "the signature is no Authenticode PKCS#7 signature";
    return r;
  }
  const TStore certificates(storeHandle);
  const TMessage message(messageHandle);
  const auto signerBytes = MessageParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0);
  if (signerBytes.size() < sizeof(CMSG_SIGNER_INFO)) {
    r.Problem = "the signature names no signer";
    return r;
  }
  const auto& signerInfo = *reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBytes.data());
  CERT_INFO wanted{};
  wanted.Issuer = signerInfo.Issuer;
  wanted.SerialNumber = signerInfo.SerialNumber;
  const TCertificate signer(CertFindCertificateInStore(certificates.get(), kEncoding, 0,
                                                       CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
  if (signer) {
    r.Subject = NameText(signer->pCertInfo->Subject);
    r.Issuer = NameText(signer->pCertInfo->Issuer);
  }
  r.DigestName = DigestName(signerInfo.HashAlgorithm.pszObjId);
  if (r.DigestName.empty()) {
    r.Problem = "the signed digest's algorithm is neither SHA-256 nor SHA-1";
    return r;
  }
  r.Timestamp = Timestamp(signerInfo);

  // The signer's signature over its attributes, and their digest of the signed content.
  r.SignatureValid = signer && CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE,
                                               signer->pCertInfo) != FALSE;
  // The file's own digest is the system's to compute: it answers TRUST_E_BAD_DIGEST before it
  // looks at the chain.
  const LONG verdict = SystemVerdict(StreamPathOf(path).wstring());
  r.DigestMatches = verdict != TRUST_E_BAD_DIGEST && verdict != TRUST_E_NOSIGNATURE &&
                    verdict != TRUST_E_SUBJECT_FORM_UNKNOWN;
  if (!r.SignatureValid) r.Problem = "the signature does not match the signed digest";
  if (!signer) return r;
  if (caFile.empty()) {
    CheckChainBySystem(verdict, signer.get(), certificates.get(), r);
  } else {
    CheckChainToCa(signer.get(), certificates.get(), caFile, r);
  }
  return r;
}

}  // namespace sdf::tools
