/*
 * Gathers and checks the signing options, then builds a package and has an external signer sign
 * it. WriteSignedPackage obtains the password, judges the certificate, writes an unsigned side
 * file, runs the signer from that into a second one and makes the second the output.
 * WithoutSignature and SigningFiller serve the layout: one strips a signature the decryptor
 * brought along, the other computes the padding before the body. CheckSignOptions should come
 * before WriteSignedPackage, which relies on a consistent set of options.
 */
#include "packing/signing.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "common/code_signer.h"
#include "common/interrupt.h"
#include "common/terminal.h"
#include "os/folder_listing.h"
#include "package/pe_image.h"
#include "package/records.h"
#include "packing/signing_certificate.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

// What the signer reads on its standard input: the PKCS#12 password typed at the terminal.
// It reaches the signer as "-readpass /dev/stdin", which older osslsigncode releases read too,
// never on a command line that other users can see.
std::string SignerInput(const TSignOptions& o) {
  // A certificate and key pair, or a password file, needs nothing typed, so the signer's input
  // stays empty.
  if (o.Pkcs12.empty() || !o.PasswordFile.empty()) return {};
  if (!IsTerminal(stdin)) {
    throw EPackError("--sign-pkcs12 needs --sign-password-file when no terminal is at hand");
  }
  std::string password;
  if (!ReadHiddenLine(("password of " + o.Pkcs12 + ": ").c_str(), password)) {
    throw EPackError("no password for " + o.Pkcs12);
  }
  // The newline ends the line the signer reads; the certificate check takes it off again.
  return password + "\n";
}

std::vector<std::string> SignerArguments(const TSignOptions& o, const std::string& in,
                                         const std::string& out) {
  std::vector<std::string> a{"sign"};
  if (!o.Pkcs12.empty()) {
    a.insert(a.end(), {"-pkcs12", o.Pkcs12, "-readpass", o.PasswordFile.empty() ? "/dev/stdin" : o.PasswordFile});
  } else {
    a.insert(a.end(), {"-certs", o.Cert, "-key", o.Key});
    if (!o.PasswordFile.empty()) a.insert(a.end(), {"-readpass", o.PasswordFile});
  }
  a.insert(a.end(), {"-h", "sha256"});
  if (!o.Description.empty()) a.insert(a.end(), {"-n", o.Description});
  if (!o.Url.empty()) a.insert(a.end(), {"-i", o.Url});
  if (!o.Timestamp.empty()) a.insert(a.end(), {"-ts", o.Timestamp});
  a.insert(a.end(), {"-in", in, "-out", out});
  return a;
}

}  // namespace

// value() is called only for options that carry a value, so --sign and --sign-anyway leave it
// untouched. An option given twice keeps its last value.
bool TakeSignOption(const std::string& arg, const std::function<std::string()>& value,
                    TSignOptions& o) {
  if (arg == "--sign") o.Sign = true;
  else if (arg == "--sign-pkcs12") o.Pkcs12 = value();
  else if (arg == "--sign-password-file") o.PasswordFile = value();
  else if (arg == "--sign-cert") o.Cert = value();
  else if (arg == "--sign-key") o.Key = value();
  else if (arg == "--sign-description") o.Description = value();
  else if (arg == "--sign-url") o.Url = value();
  else if (arg == "--sign-timestamp") o.Timestamp = value();
  else if (arg == "--sign-anyway") o.Anyway = true;
  else return false;
  return true;
}

void CheckSignOptions(const TSignOptions& o) {
  // True when either half is given, so that a lone --sign-cert gets as far as the message about
  // going together.
  const bool pair = !o.Cert.empty() || !o.Key.empty();
  if (!o.Sign) {
    if (pair || !o.Pkcs12.empty() || !o.PasswordFile.empty() || !o.Description.empty() ||
        !o.Url.empty() || !o.Timestamp.empty() || o.Anyway) {
      throw EPackError("the --sign-... options need --sign");
    }
    return;
  }
  // Both sides are equal when neither source is given and also when both are, so one test refuses
  // the two cases.
  if (o.Pkcs12.empty() == !pair) {
    throw EPackError("--sign needs either --sign-pkcs12 FILE or --sign-cert FILE --sign-key FILE");
  }
  if (pair && (o.Cert.empty() || o.Key.empty())) {
    throw EPackError("--sign-cert and --sign-key go together");
  }
  // Comes last, so a wrong combination of options is reported before a missing signer.
  CheckCodeSigner();
}

std::string WithoutSignature(std::string decryptor) {
  TMemoryStream stream;
  stream.WriteBlock(decryptor.data(), static_cast<std::int32_t>(decryptor.size()));
  const auto layout = ReadPeSigningLayout(stream);
  // Input without a readable PE layout, or with an empty security entry, is returned unchanged.
  if (!layout || (layout->TableOffset == 0 && layout->TableSize == 0)) return decryptor;
  if (!layout->TableValid) {
    throw EPackError("the decryptor's security directory entry points at no certificate table "
                     "at its end: not a decryptor to pack");
  }
  // Relies on the TableValid test above: everything from the table's offset on is dropped.
  decryptor.resize(layout->TableOffset);
  // Each replace puts in as many bytes as it takes out, so no position in the file moves.
  decryptor.replace(static_cast<std::size_t>(layout->SecurityEntryPosition), 8, 8, '\0');
  decryptor.replace(static_cast<std::size_t>(layout->ChecksumPosition), 4, 4, '\0');
  return decryptor;
}

std::size_t SigningFiller(std::size_t decryptorSize, std::size_t entryCount,
                          std::size_t trailerSize) {
  // Every entry is 20 bytes plus whole cipher blocks and the body opens with its 4-byte count,
  // so the file's length modulo 8 is known before the entries are written.
  const std::size_t length = decryptorSize + 4 + 20 * entryCount + trailerSize;
  // A decryptor of 1000 bytes, 3 entries and a trailer of 50 make 1114, which is 2 modulo 8, so 6
  // filler bytes are needed. The outer modulo turns 8 into 0 for a length that is already a
  // multiple.
  return (8 - length % 8) % 8;
}

TPackSummary WriteSignedPackage(TPackJob job, const TOutputPlace& place,
                                const TSignOptions& options) {
  // Asked for first, because the certificate check and the signer both need it, and a refusal then
  // comes before any file is written.
  const std::string input = SignerInput(options);
  if (const std::string unfit = CertificateUnfitness(options, input); !unfit.empty()) {
    if (!options.Anyway) throw EPackError(unfit + ": not signed (--sign-anyway signs all the same)");
    std::fprintf(stderr, "sdfpack: note: %s; signed all the same (--sign-anyway)\n", unfit.c_str());
  }
  TSideFile unsignedFile(place, "unsigned");
  // job is this function's own copy, so the caller's stays as it was.
  job.AlignForSigning = true;
  TPackSummary summary = WritePackageInto(job, unsignedFile);
  // The signer refuses an existing file: it makes its output under a random name.
  TSideFile signedFile(place, "signed", TSideFile::TNameOnly{});
  RunCodeSigner(SignerArguments(options, unsignedFile.NativePath(), signedFile.NativePath()),
                input);
  // An interrupt during signing has to take effect before the output is replaced.
  StopIfInterrupted("the package");
  std::error_code error;
  // The signature has lengthened the file, so the size in the summary is taken anew, while the
  // file still has its side name. If that fails the size becomes -1, and nothing is thrown.
  summary.FileSize = static_cast<std::int64_t>(fs::file_size(os::StreamPath(signedFile.NativePath()), error));
  signedFile.BecomeOutput();
  return summary;
}

}  // namespace sdf::tools
