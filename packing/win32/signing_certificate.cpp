#include "packing/signing_certificate.h"

namespace sdf::tools {

// sdfpack.exe does not sign: CheckSignOptions refuses --sign before a certificate is needed.
std::string CertificateUnfitness(const TSignOptions&, const std::string&) { return {}; }

}  // namespace sdf::tools
