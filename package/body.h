// The body walker and the decoding of one entry.
//
// TBodyReader reads the body forward from its start, the way the extraction run does: per entry
// the header, the name length and the encrypted name block, leaving the package stream at the
// entry's contents. The caller then consumes the contents (copies StoredSize bytes, or streams
// them through DecodeEntryContents); the next call to NextEntry seeks past them whatever the
// caller did. Every length is checked against what is left of the body before it is used;
// damage raises a Damaged EFailure and the reader stays failed (every later call raises again).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "crypto/aes.h"
#include "package/records.h"
#include "streams/stream.h"

namespace sdf {

struct TBodyEntry {
  SdfEntryHeader Header;
  std::string NameBlock;             // encrypted, a positive multiple of 16 bytes
  std::int32_t ContentsPosition = 0;  // where the StoredSize bytes of contents begin
};

class TBodyReader {
 public:
  // Reads BodySize at bodySizePosition (see TTrailerReader::BodySizePosition) and EntryCount
  // at the body's start. Raises a Damaged EFailure when the body does not fit below the field or
  // EntryCount entries cannot fit in it. An EntryCount of 0 or less means no entry.
  TBodyReader(TStream& package, std::int32_t bodySizePosition);

  std::int32_t BodySize() const { return bodySize_; }
  std::int32_t BodyStart() const { return bodyStart_; }
  std::int32_t EntryCount() const { return entryCount_; }

  // The next entry, or false after the last one; the stream stands at its contents.
  bool NextEntry(TBodyEntry& entry);

 private:
  [[noreturn]] void Fail(const char* what);
  std::int32_t ReadLe32At(std::int32_t position, const char* what);

  TStream& package_;
  std::int32_t bodySize_ = 0;
  std::int32_t bodyStart_ = 0;
  std::int32_t bodyEnd_ = 0;
  std::int32_t entryCount_ = 0;
  std::int32_t entriesRead_ = 0;
  std::int32_t next_ = 0;  // first byte of the next entry
  const char* failure_ = nullptr;
};

// The stored name: the decrypted name block up to its first zero byte. Raises EAESError for a
// block whose length is not a multiple of 16.
std::string DecodeEntryName(const std::string& nameBlock, const AesKey256& key);

// Bytes of contents consumed from the package and bytes written to the output so far.
using EntryProgressProc = std::function<void(std::int32_t storedDone, std::int32_t written)>;

// Streams one entry's contents from package (at its contents) into out: AES-256-CBC with a zero
// IV on the fly, then inflation when the entry is packed, writing exactly UnpackedSize bytes.
// Inflation reads no more than PackedSize bytes and must reach the end of the zlib stream, its
// checksum good, exactly after UnpackedSize bytes. Raises a Damaged EFailure when the sizes are
// impossible, the zlib data is damaged, fewer than UnpackedSize bytes come out or the stream
// does not end there; an Io EFailure when out takes fewer bytes than given.
void DecodeEntryContents(TStream& package, const SdfEntryHeader& header, const AesKey256& key,
                         TStream& out, const EntryProgressProc& progress = {});

}  // namespace sdf
