// Signed SDF files: sdfpack's --sign options, a decryptor freed of a signature of its own, and
// the finished file handed to the Authenticode signer (common/code_signer.h), so that the
// signature covers the decryptor and the package together.
#pragma once

#include <functional>
#include <string>

#include "packing/writer.h"

namespace sdf::tools {

struct TSignOptions {
  bool Sign = false;
  bool Anyway = false;  // signs with a certificate that is expired or not for code signing
  std::string Pkcs12, PasswordFile, Cert, Key, Description, Url, Timestamp;
};

// Takes arg when it is one of the --sign options (value() gives its value); false otherwise.
bool TakeSignOption(const std::string& arg, const std::function<std::string()>& value,
                    TSignOptions& options);

// Raises EPackError for options that do not go together, and ECodeSignerError when this
// build cannot sign; before anything is read or written.
void CheckSignOptions(const TSignOptions& options);

// The decryptor as a package may follow it: a certificate table it carries is cut off and its
// security directory entry and checksum cleared (its signature would cover the wrong file).
// Raises EPackError for a security directory entry that points anywhere else.
std::string WithoutSignature(std::string decryptor);

// Filler bytes between the decryptor and the body that make the file's length a multiple of 8,
// so that a certificate table starts right at the package's end.
std::size_t SigningFiller(std::size_t decryptorSize, std::size_t entryCount,
                          std::size_t trailerSize);

// Writes the job into a side file beside the output (with the filler that puts the certificate
// table right at the package's end), has it signed into a second one there and renames that
// onto the output; nothing is left behind and an existing output stays as it was when signing
// fails.
TPackSummary WriteSignedPackage(TPackJob job, const TOutputPlace& place,
                                const TSignOptions& options);

}  // namespace sdf::tools
