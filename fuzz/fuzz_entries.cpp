// The body walk with every entry's name and contents decoded under the password the seed
// packages were made with ("fuzz"), so that inflation and the size checks see real data.
#include "crypto/password.h"
#include "fuzz/fuzz_input.h"
#include "package/body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const sdf::AesKey256 key = sdf::MakeAesKey("fuzz");
  auto stream = sdf::fuzz::StreamOf(data, size);
  sdf::TTrailerReader reader(*stream);
  sdf::fuzz::IgnoringDamage([&] {
    if (!sdf::fuzz::ReadTrailer(reader)) return;
    sdf::TBodyReader body(*stream, reader.BodySizePosition());
    sdf::TBodyEntry entry;
    while (body.NextEntry(entry)) {
      sdf::DecodeEntryName(entry.NameBlock, key);
      sdf::TNullStream sink;
      sdf::DecodeEntryContents(*stream, entry.Header, key, sink);
    }
  });
  return 0;
}
