// One entry's plain contents, handed in as pieces of any length as they are decrypted, turned
// into its file's bytes with the package readers' checks: a stored entry is its first
// UnpackedSize bytes; a packed one is the zlib stream in its first PackedSize bytes, which must
// end, its checksum right, after exactly UnpackedSize bytes. Damage raises PackageDamage with
// the readers' words; a short write to out raises an Io EFailure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "package/records.h"
#include "streams/stream.h"

namespace sdf::web {

class TEntryDecoder {
 public:
  TEntryDecoder(const SdfEntryHeader& header, TStream& out);
  ~TEntryDecoder();

  void Push(const std::uint8_t* plain, std::size_t count);
  // The entry's bytes as decoded elsewhere (the browser's inflation, or another instance of
  // this module), where the stream's end and checksum were checked; they still must come to
  // exactly UnpackedSize.
  void PushDecoded(const std::uint8_t* bytes, std::size_t count);
  // After the last piece: the entry came out whole.
  void Finish();

 private:
  void Write(const std::uint8_t* bytes, std::size_t count);
  void Inflate(const std::uint8_t* data, std::size_t count);

  struct TInflater;
  const SdfEntryHeader header_;
  TStream& out_;
  std::unique_ptr<TInflater> inflater_;  // for a packed entry
  std::int64_t taken_ = 0;               // plain bytes that belong to the data
  std::int64_t written_ = 0;
  bool decodedOutside_ = false;
};

// One entry decoded whole from all of its plain stored bytes, with the checks above: its
// file's bytes into bytes (their room kept for the next entry) and their CRC-32 as a zip
// member's. Damage raises as Push and Finish do.
std::uint32_t DecodeWhole(const SdfEntryHeader& header, const std::uint8_t* plain, std::size_t count,
                          std::vector<std::uint8_t>& bytes);

}  // namespace sdf::web
