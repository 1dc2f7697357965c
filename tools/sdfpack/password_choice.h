// The package's password as sdfpack's options choose it: read (--password-file, the terminal,
// standard input) or generated (--generate-password), rated, and refused when weak unless
// --weak-password is given.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "packing/password_generator.h"

namespace sdf::tools {

struct TPasswordOptions {
  std::string PasswordFile;  // --password-file
  bool Weak = false;         // --weak-password
  bool Generate = false;     // --generate-password [BITS]
  int GenerateBits = kDefaultPasswordBits;
  std::string PasswordOut;   // --password-out FILE
};

// The password options for the usage text, and what it says of passwords: that only 32 bytes
// form the key, and the guessing rate the estimate assumes, and why.
extern const char PasswordNotes[];

// True for a word that is the BITS of --generate-password (digits only); anything else is the
// next argument, and the option stands alone.
bool IsBitsArgument(const char* word);

// Takes arg when it is one of the password options: value() gives an option's value, bits()
// the BITS that may follow --generate-password (empty when none does). False otherwise.
bool TakePasswordOption(const std::string& arg, const std::function<std::string()>& value,
                        const std::function<std::string()>& bits, TPasswordOptions& options);

// Chosen before anything is written: a generated password goes into --password-out at once
// (a file that stands is refused), and is shown on the terminal by Deliver once the package
// exists. A password that never got its package takes its --password-out file with it.
class TPackPassword {
 public:
  // Raises EPackError for options that do not go together, a generated password with nowhere
  // to go (no terminal, no --password-out), an unwritable --password-out, or a weak password;
  // EFailure when reading fails. Reports the strength on report.
  TPackPassword(const TPasswordOptions& options, std::ostream& report);
  ~TPackPassword();
  TPackPassword(const TPackPassword&) = delete;
  TPackPassword& operator=(const TPackPassword&) = delete;

  const std::string& Decoded() const { return decoded_; }
  // The package is written: a generated password is shown on a terminal (once, on stdout).
  void Deliver();

 private:
  std::string decoded_;
  std::string generated_;
  std::string writtenTo_;  // the --password-out file until Deliver
};

}  // namespace sdf::tools
