// A minimal valid 64-bit Windows program that stands in for the decryptor in tests: headers,
// one code section whose entry point returns 0, and a resource section holding version
// information. Made here so that no test depends on the Windows build. Beside it, the shape
// signing gives a file (zero padding, a certificate table behind the package, the security
// directory entry pointing at it) for the tests of signed packages.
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

// Where DecryptorImage keeps its security directory entry.
constexpr std::size_t DecryptorSecurityEntryAt = 0x40 + 24 + 112 + 4 * 8;

// Overwrites the security directory entry of a DecryptorImage-based file.
void SetSecurityEntry(std::string& file, std::uint32_t offset, std::uint32_t size);

// file padded with zero bytes to a multiple of 8, then a stand-in certificate table (a
// certificate header and filler, no real signature) that the entry points at.
std::string AppendCertificateTable(std::string file);

}  // namespace sdf::test
