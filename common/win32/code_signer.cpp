/*
 * Refuses to sign on Windows: the check and the signing itself both throw ECodeSignerError with
 * the same advice, so neither returns normally.
 */
#include "common/code_signer.h"

namespace sdf::tools {

namespace {

const char kUseSigntool[] =
    "sdfpack.exe does not sign: make the file without --sign and sign it with Windows' own "
    "signing tool, for example: signtool sign /fd SHA256 /f CERT.pfx FILE.exe";

}  // namespace

void CheckCodeSigner() { throw ECodeSignerError(kUseSigntool); }

void RunCodeSigner(const std::vector<std::string>&, const std::string&) {
  throw ECodeSignerError(kUseSigntool);
}

}  // namespace sdf::tools
