// What both fuzz targets share: the input as a package file in memory, the trailer read in the
// window's order, and the failures a damaged package may raise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/aes.h"
#include "package/failure.h"
#include "package/trailer.h"
#include "streams/zlib_stream.h"

namespace sdf::fuzz {

inline std::unique_ptr<TMemoryStream> StreamOf(const std::uint8_t* data, std::size_t size) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBlock(data, static_cast<std::int32_t>(size));
  stream->SetPosition(0);
  return stream;
}

// Runs every trailer reader; false when the input is no package.
inline bool ReadTrailer(TTrailerReader& reader) {
  TPackageTrailer trailer;
  return reader.ReadTrailer(trailer, TrailerBlocks::Inflate) == TrailerRead::Whole;
}

// Runs work; the failures a damaged package is allowed to end with are swallowed, anything
// else (a crash, a sanitizer report, another exception) is a finding.
template <typename Work>
void IgnoringDamage(Work work) {
  try {
    work();
  } catch (const EFailure&) {
  } catch (const EDecompressionError&) {
  } catch (const EAESError&) {
  }
}

}  // namespace sdf::fuzz
