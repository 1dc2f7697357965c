// The version information of a program file, apart from the headers and the signing
// layout, which the decryptor reads without it.
#include <string>

#include "package/pe_image.h"
#include "package/pe_reads.h"

namespace sdf {
namespace {

using pe::Le16;
using pe::LeU32;
using pe::ReadAt;

constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kResourceVersion = 16;  // RT_VERSION
constexpr std::uint32_t kResourceSubdirectory = 0x80000000u;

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

std::optional<std::string> ReadPeVersionInfo(TStream& file, const TPeHeaders& headers) {
  const std::int64_t n = headers.FileSize;
  const auto entryAt = pe::DirectoryEntryAt(headers, kResourceDirectory);
  std::uint8_t entry[8];
  if (!entryAt || !ReadAt(file, *entryAt, entry, 8, n) || LeU32(entry) == 0) return std::nullopt;
  const auto root = pe::FilePositionOf(headers, LeU32(entry));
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
    const auto dataAt = pe::FilePositionOf(headers, LeU32(data));
    const std::uint32_t size = LeU32(data + 4);
    if (!dataAt || size > n) return std::nullopt;
    std::string bytes(size, '\0');
    if (!ReadAt(file, *dataAt, bytes.data(), size, n)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

}  // namespace sdf
