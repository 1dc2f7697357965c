// Writes a self-decrypting file: a copy of the decryptor followed by a package holding the
// given files, each compressed when that makes it shorter, encrypted with AES-256-CBC (key from
// the decoded password, zero IV). Files are streamed in chunks, never held whole in memory, and
// compressed by worker threads (chunk_pipeline.h).
//
// The package is written into a side file beside the output (output_file.h) and renamed to it
// once complete, so a failed or interrupted run leaves no partial package and an older one in
// place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "package/writer.h"
#include "packing/output_file.h"
#include "packing/pack_error.h"

namespace sdf::tools {

// Chosen by measurement: level 9 makes bodies of text and mixed files smaller by about 0.2%
// and takes 1.3 to 1.7 times as long.
constexpr int kDefaultLevel = 6;

struct TPackEntry {
  std::filesystem::path Source;
  std::string StoredName;  // Windows-1252, "C:\..."
  bool RunAfterExtract = false;
};

struct TPackJob {
  std::string DecryptorImage;
  std::filesystem::path Output;
  std::string DecodedPassword;
  std::vector<TPackEntry> Entries;
  // Everything but the digest and the body size, which the writer fills in.
  SdfTrailerContents Trailer;
  // Told the source bytes read so far, of TotalInputBytes(Entries); may be empty.
  std::function<void(std::int64_t done)> Progress;
  // Filler in front of the body for a file about to be signed (signing.h).
  bool AlignForSigning = false;
  int Level = kDefaultLevel;  // zlib's 0 (store everything) to 9
  int Threads = 1;  // workers that compress (0: none, the calling thread); the same package for any
};

struct TPackSummary {
  std::int64_t BodySize = 0;
  std::int64_t FileSize = 0;
  std::int64_t InputBytes = 0;
  int PackedEntries = 0;
};

// A signature the decryptor carries is removed first (signing.h). Raises EPackError for
// unreadable inputs, a file over 2 GiB or a body over the 32-bit body size, EFailure for an
// output that cannot be written and EFailure Interrupted once a signal came (interrupt.h).
TPackSummary WritePackage(const TPackJob& job, const TOutputPlace& place);
// The same into file, which is closed and left where it is.
TPackSummary WritePackageInto(const TPackJob& job, TSideFile& file);
// The same into an open file (read and write; the writer goes back to finish each entry's
// header), what naming it in messages: cut at the package's end and left open. For a maker
// whose output is no side file (the browser's).
TPackSummary WritePackageToHandle(const TPackJob& job, os::FileHandle file, const std::string& what);

// The sum of the entries' file sizes; raises EPackError for one over the format's 2 GiB.
std::int64_t TotalInputBytes(const std::vector<TPackEntry>& entries);

}  // namespace sdf::tools
