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
#include <string>

#include "crypto/aes.h"
#include "package/records.h"
#include "streams/stream.h"
#include "streams/zlib_stream.h"

namespace sdf {

// Where the BodySize field lies: in front of the password digest, 24 bytes before the trailer's
// texts end (noticeTail, counted back from packageEnd, package_end.h). Raises a Damaged
// EFailure when the package's end is unknown or the field falls outside the file.
std::int32_t BodySizePosition(std::int32_t packageEnd, std::int32_t noticeTail);

struct TBodyEntry {
  SdfEntryHeader Header;
  std::string NameBlock;             // encrypted, a positive multiple of 16 bytes
  std::int32_t ContentsPosition = 0;  // where the StoredSize bytes of contents begin
};

class TBodyReader {
 public:
  // Reads BodySize at bodySizePosition (BodySizePosition above) and EntryCount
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

// The stored name: the decrypted name block up to its first zero byte (StoredText). The cipher
// reports to progress as it decrypts, after setting progressTotal to the block's size. Raises
// EAESError for a block whose length is not a multiple of 16.
std::string DecodeEntryName(const std::string& nameBlock, const AesKey256& key,
                            std::int32_t& progressTotal, const AesProgressProc& progress);
std::string DecodeEntryName(const std::string& nameBlock, const AesKey256& key);

// count bytes from source (at its position) to out. Raises EFailure: Io when out took fewer
// bytes than the source gave, Damaged when the source ran dry first.
void CopyExactly(TStream& source, TStream& out, std::int32_t count);

// An entry's file from its plain contents (decrypted, at their start): UnpackedSize bytes,
// inflated when the entry is packed, the decompression stream reporting to inflateProgress.
// Inflation reads at most PackedSize bytes and must reach the end of the zlib stream, its
// checksum good, exactly after UnpackedSize bytes. Raises a Damaged EFailure when the zlib data
// is damaged, fewer than UnpackedSize bytes come out or the stream does not end there; an Io
// EFailure when out takes fewer bytes than given.
void WriteEntryContents(TStream& plain, const SdfEntryHeader& header, TStream& out,
                        const TProgressEvent& inflateProgress = {});

// After each chunk written: bytes of contents consumed from the package and bytes written so
// far, with the handler's context.
struct TEntryProgress {
  void (*Handler)(void* context, std::int32_t storedDone, std::int32_t written) = nullptr;
  void* Context = nullptr;
};

// Streams one entry's contents from package (at its contents) into out: AES-256-CBC with a zero
// IV on the fly, then WriteEntryContents. Raises as that does, and a Damaged EFailure when the
// sizes are impossible or the contents are cut short.
void DecodeEntryContents(TStream& package, const SdfEntryHeader& header, const AesKey256& key,
                         TStream& out, const TEntryProgress& progress = {});

}  // namespace sdf
