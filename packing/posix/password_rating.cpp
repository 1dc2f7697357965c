// Debian's zxcvbn (libzxcvbn-dev), with its dictionaries built in.
#include "packing/password_rating.h"

#include <zxcvbn.h>

namespace sdf::tools {

std::optional<double> RatePassword(const std::string& utf8Text) {
  return ZxcvbnMatch(utf8Text.c_str(), nullptr, nullptr);
}

}  // namespace sdf::tools
