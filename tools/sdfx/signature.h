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

  // The file is the one that was signed: whoever signed it.
  bool Intact() const { return Signed && DigestMatches && SignatureValid; }
  // And its signer leads to a trusted certificate. Only this is a valid signature: anyone can
  // sign a changed file intact under any name with a certificate of their own.
  bool Trusted() const { return Intact() && ChainVerifies.value_or(false); }
};

// file is the file at path. caFile: a PEM file of trusted certificates, for this check the
// only roots; empty leaves the chain unchecked with OpenSSL and to the system's trust store on
// Windows. Every signature of the certificate table is checked where the backend can (OpenSSL);
// the report is the first's, failed by any other. Raises EFailure when the CA file cannot be
// used.
TSignatureReport CheckSignature(TStream& file, const std::string& path, const std::string& caFile);

// Whether file carries a certificate table (r.Signed) and, in signatures, the DER of every
// PKCS#7 signature it holds, in its order; signatures stays empty and r.Problem says why where
// there is none or where any entry of the table is no PKCS#7 signature.
TSignatureReport ReadSignatureTable(TStream& file,
                                    std::vector<std::vector<unsigned char>>& signatures);

}  // namespace sdf::tools
