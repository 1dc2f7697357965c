// Writes a self-decrypting file: a copy of the decryptor followed by a package holding the
// given files, each compressed when that makes it shorter, encrypted with AES-256-CBC (key from
// the decoded password, zero IV) through OpenSSL.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/writer.h"

namespace sdf::tools {

class EPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPackEntry {
  std::filesystem::path Source;
  std::string StoredName;  // Windows-1252, "C:\..."
  bool RunAfterExtract = false;
};

struct TPackJob {
  std::filesystem::path Decryptor;
  std::filesystem::path Output;
  std::string DecodedPassword;
  std::vector<TPackEntry> Entries;
  // Everything but the digest and the body size, which the writer fills in.
  SdfTrailerContents Trailer;
  // Filler in front of the body for a file about to be signed (signing.h).
  bool AlignForSigning = false;
};

struct TPackSummary {
  std::int64_t BodySize = 0;
  std::int64_t FileSize = 0;
  int PackedEntries = 0;
};

// A signature the decryptor carries is removed first (signing.h). Raises EPackError for
// unreadable inputs, a file over 2 GiB, a body over the 32-bit body
// size, or an output that cannot be written (a partial output is removed).
TPackSummary WritePackage(TPackJob& job);

// AES-256-CBC with a zero IV and no padding over a whole number of blocks.
std::string EncryptBlocks(const std::string& plain, const std::string& decodedPassword);

}  // namespace sdf::tools
