// Small Windows program files for the tests of signed packages: a PE image the readers and the
// signing tool accept, and the shape signing gives a file (zero padding, a certificate table
// behind the package, the security directory entry pointing at it).
#pragma once

#include <cstdint>
#include <string>

namespace sdf::test {

// A PE32+ image of 1024 bytes: headers, one code section, no certificate table.
std::string TinyPeImage();

// Where TinyPeImage keeps its security directory entry.
constexpr std::size_t TinyPeSecurityEntryAt = 0x40 + 24 + 112 + 4 * 8;

// Overwrites the security directory entry of a TinyPeImage-based file.
void SetSecurityEntry(std::string& file, std::uint32_t offset, std::uint32_t size);

// file padded with zero bytes to a multiple of 8, then a stand-in certificate table (a
// certificate header and filler, no real signature) that the entry points at.
std::string AppendCertificateTable(std::string file);

}  // namespace sdf::test
