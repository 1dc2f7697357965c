// The trailer readers and the body walk (headers and name lengths, no decryption) over any
// bytes taken as a package file.
#include "fuzz/fuzz_input.h"
#include "package/body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = sdf::fuzz::StreamOf(data, size);
  sdf::TTrailerReader reader(*stream);
  sdf::fuzz::IgnoringDamage([&] {
    if (!sdf::fuzz::ReadTrailer(reader)) return;
    reader.PasswordDigestMatches(sdf::SecDigest{});
    sdf::TBodyReader body(*stream, reader.BodySizePosition());
    sdf::TBodyEntry entry;
    while (body.NextEntry(entry)) {
    }
  });
  return 0;
}
