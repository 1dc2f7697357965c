// Run by the page's build (under node): checks the decryptor the maker page carries with the
// check sdfpack --decryptor applies, and writes its bytes as base64 for the page.
// Usage: sdf_decryptor_check DECRYPTOR OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "packing/decryptor.h"

namespace {

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sdf_decryptor_check DECRYPTOR OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "the maker page carries the Windows decryptor, and %s is not there: "
                 "build the windows preset first (or set SDF_DECRYPTOR)\n", argv[1]);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  try {
    sdf::tools::CheckDecryptor(bytes.str(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << Base64(bytes.str());
  return out.flush() ? 0 : 1;
}
