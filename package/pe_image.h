// What our tools read of a Windows program file (PE): its headers and section table, its
// version information, and the places a code-signing signature touches (the optional header's
// checksum field, the security directory entry and the certificate table that entry points
// at). A signed SDF file carries that table behind its package.
//
// The file is outside input: every offset is checked against the file before it is used. A
// certificate table is only taken as one (TableValid) when it follows the headers and the
// sections, starts on an 8-byte boundary, holds at least one certificate header and ends exactly
// at the end of the file. An entry that does not fit is reported as stored but never followed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "streams/stream.h"

namespace sdf {

constexpr std::uint16_t PeMachineAmd64 = 0x8664;
constexpr std::uint16_t PeMagic32 = 0x10B;
constexpr std::uint16_t PeMagic64 = 0x20B;  // PE32+

struct TPeSection {
  std::uint32_t VirtualAddress = 0;
  std::uint32_t RawSize = 0;
  std::uint32_t RawAt = 0;
};

struct TPeHeaders {
  std::int64_t FileSize = 0;
  std::uint16_t Machine = 0;
  std::uint16_t Magic = 0;
  std::int64_t OptionalAt = 0;       // file position of the optional header
  std::int64_t DirectoriesAt = 0;    // file position of the first data directory entry
  std::uint32_t DirectoryCount = 0;  // as stored, but no more than the optional header holds
  std::vector<TPeSection> Sections;
  std::int64_t SectionsEnd = 0;  // after the section table and every section's raw data
};

// The headers of file, or nothing when it is no PE file (no "MZ" and "PE" signatures, an
// optional header that is neither PE32 nor PE32+, headers or a section table beyond the end of
// the file). Leaves the stream anywhere.
std::optional<TPeHeaders> ReadPeHeaders(TStream& file);

// The bytes of the program's version information (its first RT_VERSION resource), or nothing
// when it has none or its resource tree leads outside the file.
std::optional<std::string> ReadPeVersionInfo(TStream& file, const TPeHeaders& headers);

struct TPeSigningLayout {
  std::int32_t FileSize = 0;
  std::int32_t ChecksumPosition = 0;       // 4 bytes
  std::int32_t SecurityEntryPosition = 0;  // 8 bytes: table offset, table size
  std::int32_t SectionsEnd = 0;            // first byte after the headers and every section
  std::uint32_t TableOffset = 0;           // the entry as stored
  std::uint32_t TableSize = 0;
  bool TableValid = false;
};

// Bytes a certificate table starts with at least: one WIN_CERTIFICATE header.
constexpr std::uint32_t PeCertificateHeaderSize = 8;

// The layout of file, or nothing when it is no PE file (ReadPeHeaders) or has no security
// directory entry (fewer than five directory entries). Leaves the stream anywhere.
std::optional<TPeSigningLayout> ReadPeSigningLayout(TStream& file);

// How many bytes of file lie past its program image: after its headers and sections, and before
// its certificate table when it is signed (the up to 7 zero bytes signing pads the image with
// count for nothing). -1 when it is no PE file. A package appended to a program lies there.
std::int64_t BytesAfterImage(TStream& file);

// The byte ranges [first, second) an Authenticode digest covers: the file up to the table but
// the checksum field and the security directory entry. layout must have TableValid.
std::vector<std::pair<std::int32_t, std::int32_t>> AuthenticodeRanges(const TPeSigningLayout& layout);

}  // namespace sdf
