// A minimal valid 64-bit Windows program that stands in for the decryptor in tests: headers,
// one code section whose entry point returns 0, and a resource section holding version
// information. Made here so that no test depends on the Windows build.
#pragma once

#include <cstdint>
#include <string>

namespace sdf::test {

struct DecryptorImageOptions {
  std::uint16_t Machine = 0x8664;  // x86-64
  // The ProductName of the version information; empty: no version resource at all.
  std::string ProductName = "SDF decryptor";
};

std::string DecryptorImage(const DecryptorImageOptions& options = {});

}  // namespace sdf::test
