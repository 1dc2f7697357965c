// How well a package's password holds against an offline guesser.
//
// The format keeps an unsalted SHA-1 digest of the password, and every name block begins with
// the known text "C:\", so whoever has the file tests guesses at the speed of their hardware.
// Only the first 32 decoded bytes form the key; the strength is theirs alone.
#pragma once

#include <string>

namespace sdf::tools {

// The guessing rate the estimate assumes: SHA-1 runs at tens of billions a second on one
// gaming GPU by published figures, so 10^11 stands for a few of them, or one rented machine.
constexpr double kGuessesPerSecond = 1e11;
// Below this sdfpack refuses the password unless told otherwise: 2^60 guesses take about
// 130 days at kGuessesPerSecond.
constexpr double kMinimumPasswordBits = 60;
// The bytes of the decoded password that form the AES key.
constexpr std::size_t kKeyBytes = 32;

struct TPasswordStrength {
  bool Rated = false;      // false: this build has no estimator (Windows), Bits is 0
  double Bits = 0;         // log2 of the guesses the estimator expects a guesser to need
  bool Truncated = false;  // the password is longer than kKeyBytes; the rest adds nothing
};

// The estimate (zxcvbn) of the first kKeyBytes of a decoded (Windows-1252) password.
TPasswordStrength EstimatePasswordStrength(const std::string& decodedPassword);

// The time 2^bits guesses take at kGuessesPerSecond.
double GuessingSeconds(double bits);

// Why sdfpack refuses a password of this strength, or empty when it takes it: below
// kMinimumPasswordBits, or not rated at all, unless weakAllowed.
std::string StrengthRefusal(const TPasswordStrength& strength, bool weakAllowed);

// A duration as a person reads it: "3 hours", "about 5 days", "about 2.4 million years".
std::string DescribeDuration(double seconds);

}  // namespace sdf::tools
