// The writing side of the layout, for tools and tests that make packages: the trailer bytes,
// an entry's bytes in front of its contents, and the block storage rules. Encryption is the
// caller's (the tools use a library cipher, the tests their own), so this stays portable.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/sec_hash.h"
#include "package/records.h"

namespace sdf {

// Everything behind the body, in the order a reader meets it from the end of the file.
struct SdfTrailerContents {
  std::int32_t Magic = SdfMagicArchive;
  SdfDesign Design = InitialDesign();
  SdfEntryHeader PictureHeader;   // PictureData: StoredSize bytes of zlib data
  std::string PictureData;
  SdfEntryHeader RichTextHeader;
  std::string RichTextData;
  std::string LinkUrl;            // stored as is, without a terminating zero
  std::string LinkCaption;
  std::string Notice;
  SecDigest Digest{};
  std::int32_t BodySize = 4;
};

// BodySize, digest, notice, link caption, link address, rich text, picture, design, magic.
std::string EncodeTrailer(const SdfTrailerContents& trailer);

// A trailer block: stored gets plain's zlib data; the header has PackedSize = StoredSize = its
// length and UnpackedSize = plain's. An empty plain gives an empty block (all sizes 0).
SdfEntryHeader DeflateBlock(const std::string& plain, std::string& stored, int level = 9);

// zlib data of plain (compress2 at level).
std::string ZlibCompress(const std::string& plain, int level = 9);

// The name block before encryption: the name followed by zero bytes up to a multiple of 16,
// at least one, so that a reader looking for the terminator always finds it.
std::string NameBlockPlain(const std::string& name);

// Bytes rounded up to a whole number of cipher blocks.
std::int64_t RoundUpToBlock(std::int64_t size);

// Header, name length and encrypted name block: what stands in front of an entry's contents.
std::string EncodeEntryPrefix(const SdfEntryHeader& header, const std::string& nameCipher);

}  // namespace sdf
