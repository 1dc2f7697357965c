// Random passwords a person can read and type: groups of four lower-case letters and digits,
// joined by '-', from an alphabet without look-alikes (no 0, 1, i, l, o) and without '$', the
// window's escape character, so that the text typed is the text that forms the key.
#pragma once

#include <string>

namespace sdf::tools {

constexpr char kPasswordAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr int kDefaultPasswordBits = 80;
// Six groups, 29 bytes: as much as the 32 key bytes hold in whole groups.
constexpr int kMaxPasswordBits = 118;

// The fewest whole groups that carry at least bits bits of randomness (log2 of the alphabet's
// size per character). Raises std::invalid_argument outside kMinimumPasswordBits to
// kMaxPasswordBits.
int PasswordGroupsFor(int bits);

// The randomness of a generated password of that many groups, in bits.
double GeneratedPasswordBits(int groups);

// A fresh password of PasswordGroupsFor(bits) groups from the system's cryptographic random
// source, which the strength estimate, where there is one, also rates at bits or more.
std::string GeneratePassword(int bits = kDefaultPasswordBits);

}  // namespace sdf::tools
