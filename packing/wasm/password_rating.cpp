// No estimator in the page, for the same reason as in sdfpack.exe (win32/password_rating.cpp):
// the estimator's source is not at hand to this build. The page rates the passwords it
// generates by their randomness and takes a typed one only when the sender accepts it unrated.
#include "packing/password_rating.h"

namespace sdf::tools {

std::optional<double> RatePassword(const std::string&) { return std::nullopt; }

}  // namespace sdf::tools
