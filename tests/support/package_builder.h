// Packages written byte by byte for tests, independent of sdfpack: a portable builder with its
// own AES-256 encryptor (no library cipher), so the readers are checked against a second writer.
//
// Build() gives the whole file (Prefix, then the package) and, on request, where every field
// landed, so that a test can damage a well-formed package by patching one field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crypto/sec_hash.h"
#include "package/records.h"
#include "streams/stream.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {

struct BuilderEntry {
  std::string Name;      // stored name, Windows-1252 bytes, e.g. "C:\\data\\a.txt"
  std::string Contents;  // the file's bytes
  bool Packed = false;   // store zlib data of Contents (whatever its length)
  bool RunAfterExtract = false;
  // Replaces the bytes that are encrypted (the zlib data when Packed); the sizes still say
  // PackedSize = Data's length and UnpackedSize = Contents' length. For damaged zlib data.
  std::optional<std::string> Data;
};

// Offsets from the start of the file.
struct EntryLayout {
  std::int64_t HeaderAt = 0;
  std::int64_t NameLengthAt = 0;
  std::int64_t NameBlockAt = 0;
  std::int64_t ContentsAt = 0;
  SdfEntryHeader Header;
};

struct PackageLayout {
  std::int64_t FileSize = 0;
  std::int64_t BodyAt = 0;  // EntryCount
  std::vector<EntryLayout> Entries;
  std::int64_t BodySizeAt = 0;
  std::int64_t DigestAt = 0;
  std::int64_t NoticeLengthAt = 0;
  std::int64_t LinkCaptionLengthAt = 0;
  std::int64_t LinkUrlLengthAt = 0;
  std::int64_t RichTextHeaderAt = 0;
  std::int64_t PictureHeaderAt = 0;
  std::int64_t DesignAt = 0;
  std::int64_t MagicAt = 0;
};

class PackageBuilder {
 public:
  std::string Prefix = "MZ stand-in for the decryptor";
  std::int32_t Magic = SdfMagicArchive;
  SdfDesign Design = InitialDesign();
  std::string Picture;   // inflated bytes; empty: an empty block
  std::string RichText;
  // Stored in place of the Picture / RichText block when set: this header and these bytes,
  // whatever the header claims.
  std::optional<std::pair<SdfEntryHeader, std::string>> RawPicture, RawRichText;
  std::string LinkUrl;
  std::string LinkCaption;
  std::string Notice;
  std::string Password = "secret";  // decoded bytes: the key source and the digest input
  std::optional<SecDigest> Digest;  // stored in place of the password's digest
  std::uint8_t FillByte = 0xA5;     // pads contents to whole blocks; readers never look at it
  std::vector<BuilderEntry> Entries;
  // Shapes the file as signing does (decryptor_image.h): needs a PE image as Prefix. The layout
  // still describes the package, whose end is then no longer the file's.
  bool Signed = false;

  PackageBuilder& Add(BuilderEntry entry);
  std::string Build(PackageLayout* layout = nullptr) const;
  void WriteTo(const std::filesystem::path& path, PackageLayout* layout = nullptr) const;
};

// A trailer block whose header claims unpacked inflated bytes over the fewest stored bytes that
// may honestly hold them; the stored bytes are no zlib data, so a reader that inflates the block
// fails, and one that leaves it out does not.
std::pair<SdfEntryHeader, std::string> ClaimingBlock(std::int32_t unpacked);

// A memory stream holding a copy of bytes, positioned at 0.
std::unique_ptr<TMemoryStream> MemoryStreamOf(const std::string& bytes);

// Overwrites 4 bytes of file at offset with value, little-endian.
void PatchLe32(std::string& file, std::int64_t offset, std::int32_t value);

// AES-256-CBC encryption with a zero IV of a whole number of blocks (FIPS-197 cipher).
std::string AesCbcEncrypt(const std::string& plain, const std::string& decodedPassword);
// One block with the forward cipher, for checking the encryptor itself.
void AesEncryptBlock(const std::uint8_t key[32], const std::uint8_t in[16], std::uint8_t out[16]);

}  // namespace sdf::test
