// The Authenticode signer that sdfpack hands a finished file to. On Linux that is Debian's
// osslsigncode, started with an argument vector (never through a shell); Windows builds sign
// with Windows' own tool instead, outside sdfpack.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace sdf::tools {

class ECodeSignerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises ECodeSignerError, naming what to install or use, when this build cannot sign.
void CheckCodeSigner();

// Runs osslsigncode with arguments (its own name not included), input (a password, at most
// 4096 bytes) on its standard input,
// its standard output discarded and its standard error shown. Raises ECodeSignerError when it
// cannot be started or does not exit with 0.
void RunCodeSigner(const std::vector<std::string>& arguments, const std::string& input);

}  // namespace sdf::tools
