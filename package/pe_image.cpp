/*
 * Walks a program file from the DOS header to the PE headers, the directory count and the section
 * table, and derives from them where the image ends. ReadPeSigningLayout builds on ReadPeHeaders
 * and judges the certificate table against the end of the sections. BytesAfterImage uses both to
 * measure what was appended. Positions are held in 64 bits while they are being checked, so that
 * sums of stored 32-bit fields cannot wrap.
 */
#include "package/pe_image.h"

#include <algorithm>
#include <vector>

#include "package/pe_reads.h"

namespace sdf {

namespace {

using pe::DirectoryEntryAt;
using pe::kDirectoryEntrySize;
using pe::Le16;
using pe::LeU32;
using pe::ReadAt;

constexpr std::int64_t kDosHeaderSize = 64;
constexpr std::int64_t kLfanewAt = 0x3C;
constexpr std::int64_t kCoffHeaderSize = 20;
constexpr std::int64_t kSectionHeaderSize = 40;
constexpr std::int64_t kChecksumAt = 64;  // in the optional header, PE32 and PE32+ alike
constexpr std::uint32_t kSecurityDirectory = 4;

// The section table, and the end of the last section's raw data (at least the table's end).
bool ReadSections(TStream& file, std::int64_t tableAt, std::uint16_t count, TPeHeaders& headers) {
  // count has 16 bits, so at most 65,535 * 40 = 2,621,400 bytes are set aside before ReadAt
  // compares the size with the file.
  std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kSectionHeaderSize);
  if (!ReadAt(file, tableAt, table.data(), static_cast<std::int64_t>(table.size()),
              headers.FileSize)) {
    return false;
  }
  headers.SectionsEnd = tableAt + static_cast<std::int64_t>(table.size());
  headers.Sections.resize(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &table[static_cast<std::size_t>(i) * kSectionHeaderSize];
    TPeSection& section = headers.Sections[i];
    section.VirtualAddress = LeU32(entry + 12);
    section.RawSize = LeU32(entry + 16);
    section.RawAt = LeU32(entry + 20);
    // A section without raw data takes up no file bytes, so its RawAt must not move the end.
    if (section.RawSize != 0) {
      headers.SectionsEnd =
          std::max<std::int64_t>(headers.SectionsEnd, std::int64_t{section.RawAt} + section.RawSize);
    }
  }
  return true;
}

}  // namespace

std::optional<TPeHeaders> ReadPeHeaders(TStream& file) {
  TPeHeaders headers;
  headers.FileSize = file.Size();
  const std::int64_t n = headers.FileSize;
  std::uint8_t dos[kDosHeaderSize];
  if (!ReadAt(file, 0, dos, kDosHeaderSize, n) || dos[0] != 'M' || dos[1] != 'Z') {
    return std::nullopt;
  }
  const std::int64_t peAt = LeU32(dos + kLfanewAt);
  std::uint8_t coff[4 + kCoffHeaderSize + 2];  // signature, COFF header, optional header magic
  // Reading all 26 bytes at once also refuses a file that ends before the optional header's magic.
  if (!ReadAt(file, peAt, coff, sizeof coff, n) || coff[0] != 'P' || coff[1] != 'E' ||
      coff[2] != 0 || coff[3] != 0) {
    return std::nullopt;
  }
  headers.Machine = Le16(coff + 4);
  const std::uint16_t sectionCount = Le16(coff + 4 + 2);
  const std::uint16_t optionalSize = Le16(coff + 4 + 16);
  headers.Magic = Le16(coff + 4 + kCoffHeaderSize);
  headers.OptionalAt = peAt + 4 + kCoffHeaderSize;

  std::int64_t directoriesAt;  // within the optional header
  if (headers.Magic == PeMagic32) {
    directoriesAt = 96;
  } else if (headers.Magic == PeMagic64) {
    directoriesAt = 112;
  } else {
    return std::nullopt;
  }
  headers.DirectoriesAt = headers.OptionalAt + directoriesAt;
  // The count is stored in the 4 bytes before the first entry. An optional header too short for it
  // leaves DirectoryCount at 0, so every directory lookup finds nothing.
  if (optionalSize >= directoriesAt) {
    std::uint8_t count[4];
    if (!ReadAt(file, headers.DirectoriesAt - 4, count, 4, n)) return std::nullopt;
    // A PE32+ header of 240 bytes has room for (240 - 112) / 8 = 16 entries, so a stored count of
    // 1000 becomes 16.
    const std::int64_t room = (optionalSize - directoriesAt) / kDirectoryEntrySize;
    headers.DirectoryCount =
        static_cast<std::uint32_t>(std::min<std::int64_t>(LeU32(count), room));
  }
  // The section table starts after the stated size of the optional header, wherever the
  // directories end.
  if (!ReadSections(file, headers.OptionalAt + optionalSize, sectionCount, headers)) {
    return std::nullopt;
  }
  return headers;
}

std::optional<TPeSigningLayout> ReadPeSigningLayout(TStream& file) {
  const auto headers = ReadPeHeaders(file);
  if (!headers) return std::nullopt;
  const auto entryAt = DirectoryEntryAt(*headers, kSecurityDirectory);
  std::uint8_t entry[kDirectoryEntrySize];
  if (!entryAt || !ReadAt(file, *entryAt, entry, kDirectoryEntrySize, headers->FileSize)) {
    return std::nullopt;
  }
  TPeSigningLayout layout;
  layout.FileSize = static_cast<std::int32_t>(headers->FileSize);
  layout.ChecksumPosition = static_cast<std::int32_t>(headers->OptionalAt + kChecksumAt);
  layout.SecurityEntryPosition = static_cast<std::int32_t>(*entryAt);
  // A section may claim data beyond the file; the cap keeps the value within 32 bits and the
  // differences in BytesAfterImage from going negative.
  layout.SectionsEnd = static_cast<std::int32_t>(std::min(headers->SectionsEnd, headers->FileSize));
  layout.TableOffset = LeU32(entry);
  layout.TableSize = LeU32(entry + 4);
  // This compares with the uncapped SectionsEnd, so a file whose sections run past its end never
  // has a valid table. The 64-bit sum stops an offset near 4 GiB from wrapping round to a fitting
  // end.
  layout.TableValid = layout.TableOffset % 8 == 0 && layout.TableSize >= PeCertificateHeaderSize &&
                      layout.TableOffset >= headers->SectionsEnd &&
                      std::int64_t{layout.TableOffset} + layout.TableSize == headers->FileSize;
  return layout;
}

std::int64_t BytesAfterImage(TStream& file) {
  const auto layout = ReadPeSigningLayout(file);
  if (!layout) {
    // No layout can also mean a PE file without a security entry, so the headers are read again to
    // tell that case from no PE file.
    const auto headers = ReadPeHeaders(file);
    return headers ? std::max<std::int64_t>(0, headers->FileSize - headers->SectionsEnd) : -1;
  }
  if (!layout->TableValid) return layout->FileSize - layout->SectionsEnd;
  const std::int64_t after = std::int64_t{layout->TableOffset} - layout->SectionsEnd;
  // With sections ending at 1001 and the table at 1008, the 7 bytes between are padding and give
  // 0; from 8 on the whole gap counts.
  return after < 8 ? 0 : after;
}

std::vector<std::pair<std::int32_t, std::int32_t>> AuthenticodeRanges(const TPeSigningLayout& layout) {
  const auto table = static_cast<std::int32_t>(layout.TableOffset);
  // With the checksum at 216, the security entry at 280 and the table at 5000, the ranges are [0,
  // 216), [220, 280) and [288, 5000).
  return {{0, layout.ChecksumPosition},
          {layout.ChecksumPosition + 4, layout.SecurityEntryPosition},
          {layout.SecurityEntryPosition + static_cast<std::int32_t>(kDirectoryEntrySize), table}};
}

}  // namespace sdf
