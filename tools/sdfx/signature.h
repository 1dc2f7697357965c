// The Authenticode signature over a whole SDF file (decryptor and package): whether there is
// one, who signed it, whether the file still has the digest that was signed, and, given a CA,
// whether the signer's chain leads to it. With OpenSSL the file's digest is computed here, over
// the byte ranges of pe_image.h; on Windows the system's own signature check decides.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "streams/stream.h"

namespace sdf::tools {

struct TSignatureReport {
  bool Signed = false;
  std::string Problem;  // why the file counts as not signed, or what is broken
  std::string Subject, Issuer;
  std::string DigestName;  // "SHA-256" or "SHA-1"
  bool DigestMatches = false;
  bool SignatureValid = false;           // the signer's signature over the signed digest
  std::optional<bool> ChainVerifies;     // with a CA, or where the system's trust store decides
  std::string ChainDetail;
  std::string TrustAnchor;               // what the chain was checked against
  std::string Revocation;                // what is known of revocation, where it was looked at
  std::string Timestamp;                 // the counter-signature's time, where there is one

  bool Valid() const {
    return Signed && DigestMatches && SignatureValid && ChainVerifies.value_or(true);
  }
};

// file is the file at path. caFile: a PEM file of trusted certificates, for this check the
// only roots; empty leaves the chain unchecked with OpenSSL and to the system's trust store on
// Windows. Raises EFailure when the CA file cannot be used.
TSignatureReport CheckSignature(TStream& file, const std::string& path, const std::string& caFile);

// Whether file carries a certificate table (r.Signed) and, in certificate, the DER of the
// PKCS#7 signature it holds; certificate stays empty and r.Problem says why where there is none.
TSignatureReport ReadSignatureTable(TStream& file, std::vector<unsigned char>& certificate);

}  // namespace sdf::tools
