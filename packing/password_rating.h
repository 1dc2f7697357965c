// The strength estimator behind password_strength.h, one per platform.
#pragma once

#include <optional>
#include <string>

namespace sdf::tools {

// log2 of the guesses the estimator expects a guesser to need for utf8Text (read up to its
// first zero byte); empty when this build has no estimator.
std::optional<double> RatePassword(const std::string& utf8Text);

}  // namespace sdf::tools
