/*
 * Turns a password into a rating, a rating into a verdict, and a guess count into words. The
 * estimate covers only the bytes that form the key, and a missing estimator travels as Rated being
 * false, which the refusal treats apart from a low score. For example, 80 bits become about 1.2e13
 * seconds, described as "about 383 thousand years".
 */
#include "packing/password_strength.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "os/text_1252.h"
#include "packing/password_rating.h"

namespace sdf::tools {

TPasswordStrength EstimatePasswordStrength(const std::string& decodedPassword) {
  TPasswordStrength strength;
  // 32 bytes still count as whole; 33 set the flag.
  strength.Truncated = decodedPassword.size() > kKeyBytes;
  // The estimator reads UTF-8 up to the first zero byte: a zero byte only shortens what is
  // rated, so the estimate errs low.
  const std::string text = os::Utf8FromWindows1252(decodedPassword.substr(0, kKeyBytes));
  if (const std::optional<double> bits = RatePassword(text)) {
    strength.Rated = true;
    strength.Bits = *bits;
  }
  return strength;
}

double GuessingSeconds(double bits) { return std::exp2(bits) / kGuessesPerSecond; }

std::string StrengthRefusal(const TPasswordStrength& strength, bool weakAllowed) {
  if (weakAllowed) return {};
  // Tested before Bits, which is 0 when nothing was rated and would otherwise read as a very weak
  // password.
  if (!strength.Rated) {
    return "this sdfpack cannot rate a typed password (no estimator on this platform): let "
           "--generate-password make one, or pass --weak-password to take it unrated";
  }
  if (strength.Bits >= kMinimumPasswordBits) return {};
  return "the password is too weak (below " +
         std::to_string(static_cast<int>(kMinimumPasswordBits)) +
         " bits): choose a longer one, let --generate-password make one, or pass "
         "--weak-password";
}

std::string DescribeDuration(double seconds) {
  struct Unit {
    double Size;
    const char* Name;
  };
  static const Unit kUnits[] = {
      {1, "second"}, {60, "minute"}, {3600, "hour"}, {86400, "day"}, {31557600, "year"}};
  static const Unit kScales[] = {{1e3, "thousand"}, {1e6, "million"}, {1e9, "billion"},
                                 {1e12, "trillion"}};
  if (seconds < 1) return "less than a second";
  const Unit* unit = &kUnits[0];
  // The units ascend, so the last one that fits wins: 7200 seconds pass second, minute and hour,
  // and give "about 2 hours".
  for (const Unit& u : kUnits) {
    if (seconds >= u.Size) unit = &u;
  }
  const double count = seconds / unit->Size;
  char text[64];
  // Anything below a thousand years is rounded to a whole count, so 90 seconds, 1.5 minutes, read
  // "about 2 minutes".
  if (count < 1e3 || unit != &kUnits[4]) {
    const long whole = std::lround(count);
    std::snprintf(text, sizeof text, "about %ld %s%s", whole, unit->Name, whole == 1 ? "" : "s");
    return text;
  }
  const Unit* scale = &kScales[0];
  for (const Unit& s : kScales) {
    if (count >= s.Size) scale = &s;
  }
  const double scaled = count / scale->Size;
  // Also catches infinity, which exp2 yields from 1024 bits on.
  if (scaled >= 1e3) return "more than a thousand trillion years";
  // One decimal below ten, none above: 2.4 million, but 24 million.
  std::snprintf(text, sizeof text, "about %.*f %s years", scaled < 10 ? 1 : 0, scaled,
                scale->Name);
  return text;
}

}  // namespace sdf::tools
