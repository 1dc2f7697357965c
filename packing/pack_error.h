// The one failure type of sdfpack: what went wrong, said so that the user can act on it.
#pragma once

#include <stdexcept>

namespace sdf::tools {

class EPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sdf::tools
