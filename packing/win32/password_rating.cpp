// No estimator on Windows: Debian builds zxcvbn for Linux only, and its source package is not
// at hand to this build. sdfpack.exe therefore rates only the passwords it generates itself
// (whose strength it knows) and takes a typed one only with --weak-password.
#include "packing/password_rating.h"

namespace sdf::tools {

std::optional<double> RatePassword(const std::string&) { return std::nullopt; }

}  // namespace sdf::tools
