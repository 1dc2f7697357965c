/*
 * Settles which password a package gets and looks after it until the run ends. TakePasswordOption
 * collects the options during parsing; the constructor of TPackPassword then checks their
 * combination and either reads and rates a password or generates one. Deliver marks success. Until
 * it is called, the destructor treats the run as failed and removes the password file that was
 * written.
 */
#include "tools/sdfpack/password_choice.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "common/password_input.h"
#include "common/secrets.h"
#include "common/terminal.h"
#include "common/user_path.h"
#include "crypto/secret.h"
#include "packing/password_strength.h"
#include "packing/writer.h"

namespace sdf::tools {
namespace {

// Runs before a password is read or generated, so a bad combination leaves no file behind.
void CheckCombination(const TPasswordOptions& options) {
  if (!options.Generate) {
    if (!options.PasswordOut.empty()) throw EPackError("--password-out needs --generate-password");
    return;
  }
  if (!options.PasswordFile.empty()) {
    throw EPackError("--generate-password and --password-file exclude each other");
  }
  // Called for its range check alone; the result is dropped, and the constructor asks for the
  // groups again later.
  try {
    PasswordGroupsFor(options.GenerateBits);
  } catch (const std::invalid_argument& e) {
    throw EPackError(std::string("--generate-password: ") + e.what());
  }
  if (options.PasswordOut.empty() && !IsTerminal(stdout)) {
    throw EPackError(
        "--generate-password without a terminal needs --password-out FILE: the password would "
        "be lost");
  }
}

// The cast cuts the fraction off, so 77.9 bits are shown as 77, while the duration is worked out
// from the full value.
void Report(const std::string& what, double bits, std::ostream& report) {
  report << "sdfpack: " << what << " about " << static_cast<int>(bits)
         << " bits: an offline guesser at 10^11 guesses a second needs "
         << DescribeDuration(GuessingSeconds(bits)) << "\n";
}

// The refusal of decoded, or empty when it is taken.
std::string Rate(const std::string& decoded, bool weakAllowed, std::ostream& report) {
  // An estimate that is not Rated prints no strength line, but can still bring the truncation note
  // and a refusal.
  const TPasswordStrength strength = EstimatePasswordStrength(decoded);
  if (strength.Rated) Report("password strength", strength.Bits, report);
  if (strength.Truncated) {
    report << "sdfpack: only the first " << kKeyBytes
           << " bytes of the password form the key; the rest adds nothing\n";
  }
  return StrengthRefusal(strength, weakAllowed);
}

constexpr int kStrengthAttempts = 3;

}  // namespace

// The figures are fixed text: 2^60 is about 1.15 * 10^18 guesses, which at 10^11 a second take
// 1.15 * 10^7 seconds, some 133 days. The rate is also spelled out in Report, so a change has to
// reach both.
const char PasswordNotes[] =
    "Passwords: only the first 32 bytes of the password (after the $ escapes) form the key.\n"
    "sdfpack rates those bytes (zxcvbn) and refuses fewer than 60 bits: the package keeps an\n"
    "unsalted SHA-1 digest of the password, and every name block begins with the known text\n"
    "\"C:\\\", so whoever has the file can test guesses offline as fast as their hardware runs.\n"
    "The time shown assumes 10^11 guesses a second: published figures put one gaming GPU at\n"
    "tens of billions of SHA-1 a second, so this is a few of them; 60 bits take about 130 days\n"
    "at that rate, 80 bits about 380,000 years.\n";

// At most four digits keeps std::stoi within int. A file named 2024 right after
// --generate-password is taken as the bit count; "--" between the two makes it an input.
bool IsBitsArgument(const char* word) {
  const std::string text = word;
  return !text.empty() && text.size() <= 4 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

bool TakePasswordOption(const std::string& arg, const std::function<std::string()>& value,
                        const std::function<std::string()>& bits, TPasswordOptions& options) {
  if (arg == "--password-file") {
    options.PasswordFile = value();
  } else if (arg == "--weak-password") {
    options.Weak = true;
  } else if (arg == "--password-out") {
    options.PasswordOut = value();
  } else if (arg == "--generate-password") {
    options.Generate = true;
    // Empty leaves GenerateBits as it was, normally the default.
    const std::string given = bits();
    if (!given.empty()) options.GenerateBits = std::stoi(given);
  } else {
    return false;
  }
  return true;
}

TPackPassword::TPackPassword(const TPasswordOptions& options, std::ostream& report) {
  CheckCombination(options);
  if (!options.Generate) {
    // Typed at a terminal, a refused password is asked for again, as a mismatch is.
    const bool typed = options.PasswordFile.empty() && IsTerminal(stdin);
    // Leaves by return once a password is accepted, or by the throw; the code below the block is
    // reached only for a generated password.
    for (int attempt = 1;; ++attempt) {
      decoded_ = ReadPassword(options.PasswordFile, true);
      const std::string refusal = Rate(decoded_, options.Weak, report);
      if (refusal.empty()) return;
      // Wiped here because the destructor does not run for an object whose constructor throws.
      WipeText(decoded_);
      // Input from a file or a pipe gets one attempt, as nobody is there to type another; at a
      // terminal the third refusal is final.
      if (!typed || attempt == kStrengthAttempts) throw EPackError(refusal);
      report << "sdfpack: " << refusal << "\nType another.\n";
    }
  }
  generated_ = GeneratePassword(options.GenerateBits);
  decoded_ = generated_;  // its alphabet has no escape character: typed as it is
  // Its strength is known, whatever an estimator would add.
  Report("a random password of", GeneratedPasswordBits(PasswordGroupsFor(options.GenerateBits)),
         report);
  if (!options.PasswordOut.empty()) {
    if (!WritePrivateFile(options.PasswordOut, generated_ + "\n")) {
      throw EPackError("cannot create " + options.PasswordOut +
                       " (an existing file is never overwritten)");
    }
    // Set only after the write succeeded, so the destructor removes no file that this run did not
    // create.
    writtenTo_ = options.PasswordOut;
  }
}

TPackPassword::~TPackPassword() {
  WipeText(decoded_);
  WipeText(generated_);
  if (!writtenTo_.empty()) {
    // The error_code form keeps remove from throwing inside a destructor; a file that cannot be
    // removed stays.
    std::error_code ignored;
    std::filesystem::remove(StreamPathOf(writtenTo_), ignored);
  }
}

void TPackPassword::Deliver() {
  // Forgetting the name is what lets the file outlive this object. The password is shown on a
  // terminal even when it also went to a file; without a terminal, CheckCombination has made sure
  // there is a file.
  writtenTo_.clear();
  if (!generated_.empty() && IsTerminal(stdout)) {
    std::cout << "Password: " << generated_ << std::endl;
  }
}

}  // namespace sdf::tools
