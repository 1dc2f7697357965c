// The one way the package layer reports a damaged package: an exception with an English
// message ("damaged package: name length out of range"). Callers map it to their own box or
// exit code; readers never read on past it.
#pragma once

#include <stdexcept>
#include <string>

namespace sdf {

class EPackageError : public std::runtime_error {
 public:
  explicit EPackageError(const std::string& what) : std::runtime_error("damaged package: " + what) {}
};

// An output stream that took fewer bytes than it was given (a full disk, a closed file).
class EPackageWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sdf
