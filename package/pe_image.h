// The places of a Windows program file (PE) that a code-signing signature touches: the
// optional header's checksum field, the security directory entry and the certificate table
// that entry points at. A signed SDF file carries that table behind its package.
//
// The file is outside input: every offset is checked against the file before it is used, and
// a table is only taken as one (TableValid) when it follows the headers and the sections,
// starts on an 8-byte boundary, holds at least one certificate header and ends exactly at the
// end of the file. An entry that does not fit is reported as stored but never followed.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "streams/stream.h"

namespace sdf {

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

// The layout of file, or nothing when it is no PE file with a security directory entry (no
// "MZ" and "PE" signatures, an unknown optional header, fewer than five directory entries,
// headers or a section table beyond the end of the file). Leaves the stream anywhere.
std::optional<TPeSigningLayout> ReadPeSigningLayout(TStream& file);

// The byte ranges [first, second) an Authenticode digest covers: the file up to the table but
// the checksum field and the security directory entry. layout must have TableValid.
std::vector<std::pair<std::int32_t, std::int32_t>> AuthenticodeRanges(const TPeSigningLayout& layout);

}  // namespace sdf
