// sdfx verify and the signature line of sdfx info.
#include "common/shown_text.h"
#include "common/user_path.h"
#include "streams/stream.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/signature.h"

namespace sdf::tools {

namespace {

// One answer for verify and info, whichever backend checked the signature.
std::string Verdict(const TSignatureReport& r) {
  if (r.Trusted()) return "valid";
  // This tests whether the chain was checked at all, not its result: a chain that was checked and
  // failed falls through to the last answer.
  if (r.Intact() && !r.ChainVerifies) return "signature intact, signer not verified: give --ca";
  return "broken or not trusted";
}

std::string DigestText(const TSignatureReport& r) {
  return r.DigestMatches ? "matches the signed digest"
                         : "differs from the signed digest: the file was changed after signing";
}

}  // namespace

// Returns ExitOk only for a trusted report. An intact signature whose chain was not checked ends
// in ExitSignatureBroken, just as a damaged one does, and only the printed verdict tells them
// apart.
int VerifyCommand(const TCommandArgs& args, std::ostream& out) {
  TFileStream file(ProgramPathOf(args.File), os::AccessRead | os::ShareDenyNone);
  if (!file.IsOpen()) throw EFailure(FailureKind::Io, "cannot open " + args.File);
  const TSignatureReport r = CheckSignature(file, args.File, args.CaFile);
  if (!r.Signed) {
    out << "not signed: " << r.Problem << "\n";
    return ExitNotSigned;
  }
  if (!r.Subject.empty()) {
    // The names come from the certificate, whose maker chose them freely, so control characters
    // are escaped before they reach the terminal.
    out << "signer: " << EscapeControls(r.Subject) << "\nissuer: " << EscapeControls(r.Issuer) << "\n";
  }
  // Without a digest name the check stopped before comparing anything. DigestMatches and
  // SignatureValid are then still at their false defaults, and the lines below would report them
  // as findings.
  if (r.DigestName.empty()) {
    out << "broken: " << r.Problem << "\n";
    return ExitSignatureBroken;
  }
  out << "digest (" << r.DigestName << "): " << DigestText(r) << "\n";
  out << "signature: " << (r.SignatureValid ? "valid" : r.Problem) << "\n";
  if (!r.Timestamp.empty()) out << "timestamp: " << r.Timestamp << "\n";
  // Three states: an empty optional means not checked, otherwise the value inside tells whether
  // the chain verifies.
  if (!r.ChainVerifies) {
    out << "chain: not checked (give --ca FILE)\n";
  } else if (*r.ChainVerifies) {
    out << "chain: verifies to " << EscapeControls(r.TrustAnchor) << "\n";
  } else {
    out << "chain: does not verify to " << EscapeControls(r.TrustAnchor) << ": " << r.ChainDetail
        << "\n";
  }
  if (!r.Revocation.empty()) out << "revocation: " << r.Revocation << "\n";
  out << Verdict(r) << "\n";
  return r.Trusted() ? ExitOk : ExitSignatureBroken;
}

// An EFailure from the check becomes the text of the line instead of ending the caller's output.
// No CA is passed, so whether the chain is judged at all depends on the backend.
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
    out << "signed by " << EscapeControls(r.Subject) << " (issuer " << EscapeControls(r.Issuer)
        << "), ";
    if (r.ChainVerifies) {
      // The word after digest stands for Intact, so a matching digest with a bad signature also
      // shows as broken.
      out << "digest " << (r.Intact() ? "valid" : "broken") << ", chain "
          << (*r.ChainVerifies ? "verifies" : "does not verify") << " to "
          << EscapeControls(r.TrustAnchor);
    } else {
      // With the chain unchecked, Verdict can only answer that the signature is intact but its
      // signer not verified, or that it is broken.
      out << Verdict(r);
    }
    out << "\n";
  }
}

}  // namespace sdf::tools
