// Writes a minimal 64-bit Windows program carrying the decryptor's version information, which
// sdfpack takes in place of the Windows build's decryptor. For the browser tests and the
// benchmarks, which make packages without the Windows build. Usage: sdf_stand_in_decryptor FILE
#include <cstdio>
#include <string>

#include "tests/support/decryptor_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sdf_stand_in_decryptor FILE\n");
    return 2;
  }
  const std::string image = sdf::test::DecryptorImage();
  std::FILE* out = std::fopen(argv[1], "wb");
  bool written = out && std::fwrite(image.data(), 1, image.size(), out) == image.size();
  if (out && std::fclose(out) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
