#include "package/pe_image.h"

#include <algorithm>
#include <vector>

#include "package/records.h"

namespace sdf {

namespace {

constexpr std::int32_t kDosHeaderSize = 64;
constexpr std::int32_t kLfanewAt = 0x3C;
constexpr std::int32_t kCoffHeaderSize = 20;
constexpr std::int32_t kSectionHeaderSize = 40;
constexpr std::int32_t kChecksumAt = 64;  // in the optional header, PE32 and PE32+ alike
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kDirectoryEntrySize = 8;

bool ReadAt(TStream& file, std::int64_t position, void* buffer, std::int64_t count,
            std::int64_t fileSize) {
  return position >= 0 && count >= 0 && position + count <= fileSize &&
         file.SeekTo(static_cast<std::int32_t>(position), 0) == position &&
         file.ReadBlock(buffer, static_cast<std::int32_t>(count)) == count;
}

std::uint16_t Le16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t LeU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(ReadLe32(bytes));
}

// The end of the last section's raw data, at least the end of the section table.
std::optional<std::int64_t> SectionsEnd(TStream& file, std::int64_t tableAt, std::uint16_t count,
                                        std::int64_t fileSize) {
  std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kSectionHeaderSize);
  if (!ReadAt(file, tableAt, table.data(), static_cast<std::int64_t>(table.size()), fileSize)) {
    return std::nullopt;
  }
  std::int64_t end = tableAt + static_cast<std::int64_t>(table.size());
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* section = &table[static_cast<std::size_t>(i) * kSectionHeaderSize];
    const std::uint32_t rawSize = LeU32(section + 16);
    const std::uint32_t rawAt = LeU32(section + 20);
    if (rawSize != 0) end = std::max<std::int64_t>(end, std::int64_t{rawAt} + rawSize);
  }
  return end;
}

}  // namespace

std::optional<TPeSigningLayout> ReadPeSigningLayout(TStream& file) {
  const std::int64_t n = file.Size();
  std::uint8_t dos[kDosHeaderSize];
  if (n < kDosHeaderSize || !ReadAt(file, 0, dos, kDosHeaderSize, n) || dos[0] != 'M' ||
      dos[1] != 'Z') {
    return std::nullopt;
  }
  const std::int64_t peAt = LeU32(dos + kLfanewAt);
  std::uint8_t coff[4 + kCoffHeaderSize + 2];  // signature, COFF header, optional header magic
  if (!ReadAt(file, peAt, coff, sizeof coff, n) || coff[0] != 'P' || coff[1] != 'E' ||
      coff[2] != 0 || coff[3] != 0) {
    return std::nullopt;
  }
  const std::uint16_t sectionCount = Le16(coff + 4 + 2);
  const std::uint16_t optionalSize = Le16(coff + 4 + 16);
  const std::uint16_t magic = Le16(coff + 4 + kCoffHeaderSize);
  const std::int64_t optionalAt = peAt + 4 + kCoffHeaderSize;

  std::int64_t directoriesAt;  // within the optional header
  if (magic == 0x10B) {
    directoriesAt = 96;
  } else if (magic == 0x20B) {
    directoriesAt = 112;
  } else {
    return std::nullopt;
  }
  const std::int64_t entryAt = directoriesAt + kSecurityDirectory * kDirectoryEntrySize;
  if (optionalSize < entryAt + kDirectoryEntrySize) return std::nullopt;
  std::uint8_t optional[112 + 5 * kDirectoryEntrySize];
  if (!ReadAt(file, optionalAt, optional, entryAt + kDirectoryEntrySize, n)) return std::nullopt;
  if (LeU32(optional + directoriesAt - 4) <= kSecurityDirectory) return std::nullopt;

  const auto sectionsEnd = SectionsEnd(file, optionalAt + optionalSize, sectionCount, n);
  if (!sectionsEnd) return std::nullopt;

  TPeSigningLayout layout;
  layout.FileSize = static_cast<std::int32_t>(n);
  layout.ChecksumPosition = static_cast<std::int32_t>(optionalAt + kChecksumAt);
  layout.SecurityEntryPosition = static_cast<std::int32_t>(optionalAt + entryAt);
  layout.SectionsEnd = static_cast<std::int32_t>(std::min(*sectionsEnd, n));
  layout.TableOffset = LeU32(optional + entryAt);
  layout.TableSize = LeU32(optional + entryAt + 4);
  layout.TableValid = layout.TableOffset % 8 == 0 && layout.TableSize >= PeCertificateHeaderSize &&
                      layout.TableOffset >= *sectionsEnd &&
                      std::int64_t{layout.TableOffset} + layout.TableSize == n;
  return layout;
}

std::vector<std::pair<std::int32_t, std::int32_t>> AuthenticodeRanges(const TPeSigningLayout& layout) {
  const auto table = static_cast<std::int32_t>(layout.TableOffset);
  return {{0, layout.ChecksumPosition},
          {layout.ChecksumPosition + 4, layout.SecurityEntryPosition},
          {layout.SecurityEntryPosition + static_cast<std::int32_t>(kDirectoryEntrySize), table}};
}

}  // namespace sdf
