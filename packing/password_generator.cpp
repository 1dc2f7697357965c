#include "packing/password_generator.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/secrets.h"
#include "packing/password_strength.h"

namespace sdf::tools {
namespace {

constexpr int kGroupSize = 4;
constexpr unsigned kAlphabetSize = sizeof kPasswordAlphabet - 1;

// One character, uniformly: bytes at or above the largest multiple of the alphabet's size are
// drawn again, so that no character is likelier than another.
char RandomCharacter() {
  constexpr unsigned kLimit = 256 / kAlphabetSize * kAlphabetSize;
  for (;;) {
    unsigned char byte = 0;
    SystemRandomBytes(&byte, 1);
    if (byte < kLimit) return kPasswordAlphabet[byte % kAlphabetSize];
  }
}

}  // namespace

int PasswordGroupsFor(int bits) {
  if (bits < kMinimumPasswordBits || bits > kMaxPasswordBits) {
    throw std::invalid_argument("a generated password holds " +
                                std::to_string(static_cast<int>(kMinimumPasswordBits)) + " to " +
                                std::to_string(kMaxPasswordBits) + " bits (" +
                                std::to_string(kDefaultPasswordBits) + " by default)");
  }
  return static_cast<int>(std::ceil(bits / GeneratedPasswordBits(1)));
}

double GeneratedPasswordBits(int groups) { return groups * kGroupSize * std::log2(kAlphabetSize); }

std::string GeneratePassword(int bits) {
  const int groups = PasswordGroupsFor(bits);
  for (;;) {
    std::string password;
    for (int g = 0; g < groups; ++g) {
      if (g > 0) password += '-';
      for (int c = 0; c < kGroupSize; ++c) password += RandomCharacter();
    }
    // The estimator may see a word or a run in a random draw; such a draw is not handed out.
    const TPasswordStrength strength = EstimatePasswordStrength(password);
    if (!strength.Rated || strength.Bits >= bits) return password;
  }
}

}  // namespace sdf::tools
