#include "tools/sdfx/signature.h"

#include "tools/sdfx/commands.h"

namespace sdf::tools {

// sdfx.exe is built without OpenSSL; Windows checks Authenticode signatures itself.
TSignatureReport CheckSignature(TStream&, const std::string&) {
  throw EFailure(FailureKind::Usage, "sdfx.exe does not check signatures: use Windows' own "
                      "\"signtool verify /pa FILE\" or the file's Properties, Digital Signatures");
}

}  // namespace sdf::tools
