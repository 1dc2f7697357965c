/*
 * Decrypts a source stream, or its first bytes, with a zero IV into another stream or a string.
 * Both routines rewind the source and set progressTotal before AesDecryptStream starts. They
 * differ on failure: one turns every exception into false, the other lets it through.
 */
#include "crypto/decrypt.h"

#include <algorithm>

namespace sdf {

bool DecryptFileStream(TStream& source, TStream& dest, const AesKey256& key,
                       std::int32_t& progressTotal, const AesProgressProc& progress,
                       std::int32_t count) {
  try {
    source.SetPosition(0);
    const AesBlock iv{};
    const std::int32_t size = source.Size();
    // Zero means no limit, and a count past the end is cut: 100 against a size of 48 gives 48.
    progressTotal = count != 0 ? std::min(count, size) : size;
    AesDecryptStream(source, progressTotal, key, progress, dest, iv);
    dest.SetPosition(0);
    return true;
  } catch (...) {
    return false;
  }
}

void DecryptToString(TStream& source, const AesKey256& key, std::string& out,
                     std::int32_t& progressTotal, const AesProgressProc& progress) {
  out.clear();
  source.SetPosition(0);
  TMemoryStream plain;
  const AesBlock iv{};
  progressTotal = source.Size();
  AesDecryptStream(source, progressTotal, key, progress, plain, iv);
  plain.SetPosition(0);
  out.resize(static_cast<std::size_t>(plain.Size()));
  if (!out.empty()) plain.ReadBlock(&out[0], static_cast<std::int32_t>(out.size()));
}

}  // namespace sdf
