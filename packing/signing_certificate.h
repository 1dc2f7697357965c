// The certificate that --sign would sign with, looked at before anything is signed: a file
// signed with an expired certificate or one not meant for code signing fails every check of
// its signature, so sdfpack refuses it unless told --sign-anyway.
#pragma once

#include <string>

#include "packing/signing.h"

namespace sdf::tools {

// Why the certificate of options is unfit to sign code now, or empty when it is fit or cannot
// be read (the signer then says what it cannot read). pkcs12Password: the password typed for
// --sign-pkcs12 (the file's, when it names one, is read here).
std::string CertificateUnfitness(const TSignOptions& options, const std::string& pkcs12Password);

}  // namespace sdf::tools
