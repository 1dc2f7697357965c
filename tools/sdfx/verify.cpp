// sdfx verify and the signature line of sdfx info.
#include "tools/common/stdio_stream.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/signature.h"

namespace sdf::tools {

namespace {

std::string DigestText(const TSignatureReport& r) {
  return r.DigestMatches ? "matches the signed digest"
                         : "differs from the signed digest: the file was changed after signing";
}

}  // namespace

int VerifyCommand(const TCommandArgs& args, std::ostream& out) {
  TStdioStream file(args.File, "rb");
  if (!file.IsOpen()) throw EFailure(FailureKind::Io, "cannot open " + args.File);
  const TSignatureReport r = CheckSignature(file, args.File, args.CaFile);
  if (!r.Signed) {
    out << "not signed: " << r.Problem << "\n";
    return ExitNotSigned;
  }
  if (!r.Subject.empty()) out << "signer: " << r.Subject << "\nissuer: " << r.Issuer << "\n";
  if (r.DigestName.empty()) {
    out << "broken: " << r.Problem << "\n";
    return ExitSignatureBroken;
  }
  out << "digest (" << r.DigestName << "): " << DigestText(r) << "\n";
  out << "signature: " << (r.SignatureValid ? "valid" : "does not match the signed digest") << "\n";
  if (!r.Timestamp.empty()) out << "timestamp: " << r.Timestamp << "\n";
  if (!r.ChainVerifies) {
    out << "chain: not checked (give --ca FILE)\n";
  } else if (*r.ChainVerifies) {
    out << "chain: verifies to " << r.TrustAnchor << "\n";
  } else {
    out << "chain: does not verify to " << r.TrustAnchor << ": " << r.ChainDetail << "\n";
  }
  if (!r.Revocation.empty()) out << "revocation: " << r.Revocation << "\n";
  out << (r.Valid() ? "valid" : "broken or not trusted") << "\n";
  return r.Valid() ? ExitOk : ExitSignatureBroken;
}

void PrintSignatureLine(TStream& file, const std::string& path, std::ostream& out) {
  TSignatureReport r;
  try {
    r = CheckSignature(file, path, "");
  } catch (const EFailure& e) {
    out << "signature: not checked (" << e.what() << ")\n";
    return;
  }
  out << "signature: ";
  if (!r.Signed) {
    out << "none\n";
  } else if (r.DigestName.empty()) {
    out << "broken (" << r.Problem << ")\n";
  } else {
    out << "signed by " << r.Subject << " (issuer " << r.Issuer << "), digest "
        << (r.DigestMatches && r.SignatureValid ? "valid" : "broken");
    if (r.ChainVerifies) {
      out << ", chain " << (*r.ChainVerifies ? "verifies" : "does not verify") << " to " << r.TrustAnchor;
    }
    out << "\n";
  }
}

}  // namespace sdf::tools
