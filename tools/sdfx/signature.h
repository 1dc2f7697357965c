// The Authenticode signature over a whole SDF file (decryptor and package): whether there is
// one, who signed it, whether the file still has the digest that was signed, and, given a CA,
// whether the signer's chain leads to it. The file's digest is computed here, over the byte
// ranges of pe_image.h; the PKCS#7 structure and the chain are OpenSSL's to check.
#pragma once

#include <optional>
#include <string>

#include "streams/stream.h"

namespace sdf::tools {

struct TSignatureReport {
  bool Signed = false;
  std::string Problem;  // why the file counts as not signed, or what is broken
  std::string Subject, Issuer;
  std::string DigestName;  // "SHA-256" or "SHA-1"
  bool DigestMatches = false;
  bool SignatureValid = false;           // the signer's signature over the signed digest
  std::optional<bool> ChainVerifies;     // with a CA only
  std::string ChainDetail;

  // The file is the one that was signed: whoever signed it.
  bool Intact() const { return Signed && DigestMatches && SignatureValid; }
  // And its signer leads to a trusted certificate. Only this is a valid signature: anyone can
  // sign a changed file intact under any name with a certificate of their own.
  bool Trusted() const { return Intact() && ChainVerifies.value_or(false); }
};

// caFile: a PEM file of trusted certificates; empty leaves the chain unchecked. Every signature
// of the certificate table is checked; the report is the first's, failed by any other. Raises
// EFailure when the CA file cannot be used (and in builds that cannot check signatures).
TSignatureReport CheckSignature(TStream& file, const std::string& caFile);

}  // namespace sdf::tools
