#include "package/pe_image.h"

#include <algorithm>
#include <vector>

#include "package/records.h"

namespace sdf {

namespace {

constexpr std::int64_t kDosHeaderSize = 64;
constexpr std::int64_t kLfanewAt = 0x3C;
constexpr std::int64_t kCoffHeaderSize = 20;
constexpr std::int64_t kSectionHeaderSize = 40;
constexpr std::int64_t kChecksumAt = 64;  // in the optional header, PE32 and PE32+ alike
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::int64_t kDirectoryEntrySize = 8;
constexpr std::uint32_t kResourceVersion = 16;  // RT_VERSION
constexpr std::uint32_t kResourceSubdirectory = 0x80000000u;

bool ReadAt(TStream& file, std::int64_t position, void* buffer, std::int64_t count,
            std::int64_t fileSize) {
  return position >= 0 && count >= 0 && position <= fileSize && count <= fileSize - position &&
         ReadExactlyAt(file, position, buffer, static_cast<std::int32_t>(count));
}

std::uint16_t Le16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t LeU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(ReadLe32(bytes));
}

// The section table, and the end of the last section's raw data (at least the table's end).
bool ReadSections(TStream& file, std::int64_t tableAt, std::uint16_t count, TPeHeaders& headers) {
  std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kSectionHeaderSize);
  if (!ReadAt(file, tableAt, table.data(), static_cast<std::int64_t>(table.size()),
              headers.FileSize)) {
    return false;
  }
  headers.SectionsEnd = tableAt + static_cast<std::int64_t>(table.size());
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &table[static_cast<std::size_t>(i) * kSectionHeaderSize];
    TPeSection section;
    section.VirtualAddress = LeU32(entry + 12);
    section.RawSize = LeU32(entry + 16);
    section.RawAt = LeU32(entry + 20);
    if (section.RawSize != 0) {
      headers.SectionsEnd =
          std::max<std::int64_t>(headers.SectionsEnd, std::int64_t{section.RawAt} + section.RawSize);
    }
    headers.Sections.push_back(section);
  }
  return true;
}

// Data directory entry index: its file position, or nothing when the header holds no such entry.
std::optional<std::int64_t> DirectoryEntryAt(const TPeHeaders& headers, std::uint32_t index) {
  if (index >= headers.DirectoryCount) return std::nullopt;
  return headers.DirectoriesAt + index * kDirectoryEntrySize;
}

// The file position of a relative virtual address, through the section table.
std::optional<std::int64_t> FilePositionOf(const TPeHeaders& headers, std::uint32_t rva) {
  for (const TPeSection& s : headers.Sections) {
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize) {
      return std::int64_t{s.RawAt} + (rva - s.VirtualAddress);
    }
  }
  return std::nullopt;
}

// The offset field of the first entry of the resource directory at dir with the given id (any
// entry when id is 0), or nothing.
std::optional<std::uint32_t> ResourceEntry(TStream& file, std::int64_t dir, std::uint32_t id,
                                           std::int64_t fileSize) {
  std::uint8_t counts[4];
  if (!ReadAt(file, dir + 12, counts, 4, fileSize)) return std::nullopt;
  const std::uint32_t named = Le16(counts), ids = Le16(counts + 2);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    std::uint8_t entry[8];
    if (!ReadAt(file, dir + 16 + 8 * std::int64_t{i}, entry, 8, fileSize)) return std::nullopt;
    if (id == 0 || (i >= named && LeU32(entry) == id)) return LeU32(entry + 4);
  }
  return std::nullopt;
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
  if (optionalSize >= directoriesAt) {
    std::uint8_t count[4];
    if (!ReadAt(file, headers.DirectoriesAt - 4, count, 4, n)) return std::nullopt;
    const std::int64_t room = (optionalSize - directoriesAt) / kDirectoryEntrySize;
    headers.DirectoryCount =
        static_cast<std::uint32_t>(std::min<std::int64_t>(LeU32(count), room));
  }
  if (!ReadSections(file, headers.OptionalAt + optionalSize, sectionCount, headers)) {
    return std::nullopt;
  }
  return headers;
}

std::optional<std::string> ReadPeVersionInfo(TStream& file, const TPeHeaders& headers) {
  const std::int64_t n = headers.FileSize;
  const auto entryAt = DirectoryEntryAt(headers, kResourceDirectory);
  std::uint8_t entry[8];
  if (!entryAt || !ReadAt(file, *entryAt, entry, 8, n) || LeU32(entry) == 0) return std::nullopt;
  const auto root = FilePositionOf(headers, LeU32(entry));
  if (!root) return std::nullopt;
  // Type, then name, then language: three levels at most, so a looping tree ends too.
  std::int64_t at = *root;
  for (const std::uint32_t id : {kResourceVersion, 0u, 0u}) {
    const auto offset = ResourceEntry(file, at, id, n);
    if (!offset) return std::nullopt;
    at = *root + (*offset & ~kResourceSubdirectory);
    if ((*offset & kResourceSubdirectory) != 0) continue;
    std::uint8_t data[8];  // address and size of the bytes
    if (!ReadAt(file, at, data, 8, n)) return std::nullopt;
    const auto dataAt = FilePositionOf(headers, LeU32(data));
    const std::uint32_t size = LeU32(data + 4);
    if (!dataAt || size > n) return std::nullopt;
    std::string bytes(size, '\0');
    if (!ReadAt(file, *dataAt, bytes.data(), size, n)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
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
  layout.SectionsEnd = static_cast<std::int32_t>(std::min(headers->SectionsEnd, headers->FileSize));
  layout.TableOffset = LeU32(entry);
  layout.TableSize = LeU32(entry + 4);
  layout.TableValid = layout.TableOffset % 8 == 0 && layout.TableSize >= PeCertificateHeaderSize &&
                      layout.TableOffset >= headers->SectionsEnd &&
                      std::int64_t{layout.TableOffset} + layout.TableSize == headers->FileSize;
  return layout;
}

std::vector<std::pair<std::int32_t, std::int32_t>> AuthenticodeRanges(const TPeSigningLayout& layout) {
  const auto table = static_cast<std::int32_t>(layout.TableOffset);
  return {{0, layout.ChecksumPosition},
          {layout.ChecksumPosition + 4, layout.SecurityEntryPosition},
          {layout.SecurityEntryPosition + static_cast<std::int32_t>(kDirectoryEntrySize), table}};
}

}  // namespace sdf
