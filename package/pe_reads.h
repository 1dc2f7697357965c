// Bounds-checked reads of a program file shared by the PE readers (pe_image.h). Private to
// package/.
#pragma once

#include <cstdint>
#include <optional>

#include "package/pe_image.h"
#include "package/records.h"
#include "streams/stream.h"

namespace sdf::pe {

constexpr std::int64_t kDirectoryEntrySize = 8;

// count bytes at position, or false when they do not all lie inside the file.
inline bool ReadAt(TStream& file, std::int64_t position, void* buffer, std::int64_t count,
                   std::int64_t fileSize) {
  return position >= 0 && count >= 0 && position <= fileSize && count <= fileSize - position &&
         ReadExactlyAt(file, position, buffer, static_cast<std::int32_t>(count));
}

inline std::uint16_t Le16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t LeU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(ReadLe32(bytes));
}

// Data directory entry index: its file position, or nothing when the header holds no such entry.
inline std::optional<std::int64_t> DirectoryEntryAt(const TPeHeaders& headers, std::uint32_t index) {
  if (index >= headers.DirectoryCount) return std::nullopt;
  return headers.DirectoriesAt + index * kDirectoryEntrySize;
}

// The file position of a relative virtual address, through the section table.
inline std::optional<std::int64_t> FilePositionOf(const TPeHeaders& headers, std::uint32_t rva) {
  for (const TPeSection& s : headers.Sections) {
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize) {
      return std::int64_t{s.RawAt} + (rva - s.VirtualAddress);
    }
  }
  return std::nullopt;
}

}  // namespace sdf::pe
