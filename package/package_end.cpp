/*
 * Finds where the package ends by looking for a magic just before the certificate table, and falls
 * back to the file size when there is no valid table.
 */
#include "package/package_end.h"

#include "package/pe_image.h"
#include "package/records.h"

namespace sdf {

namespace {

constexpr std::int32_t kMaxPadding = 7;

bool IsMagic(const std::uint8_t* bytes) {
  const std::int32_t value = ReadLe32(bytes);
  return value == SdfMagicArchive || value == SdfMagicSetup;
}

}  // namespace

std::int32_t PackageEnd(TStream& file) {
  const std::int32_t n = file.Size();
  if (n < 0) return n;
  const auto layout = ReadPeSigningLayout(file);
  if (!layout || !layout->TableValid) return n;

  // The 4 + 7 bytes in front of the table, or as many as the file holds.
  const auto table = static_cast<std::int32_t>(layout->TableOffset);
  std::uint8_t tail[4 + kMaxPadding];
  const std::int32_t have = table < static_cast<std::int32_t>(sizeof tail) ? table : sizeof tail;
  const std::int32_t tailAt = table - have;
  if (!ReadExactlyAt(file, tailAt, tail, have)) return table;
  for (std::int32_t k = 0; k <= kMaxPadding && k + 4 <= have; ++k) {
    const std::uint8_t* magic = tail + have - k - 4;
    bool zeros = true;
    for (std::int32_t i = 0; i < k; ++i) zeros = zeros && magic[4 + i] == 0;
    // With the table at 1000 and three bytes of padding, tail holds 989 to 999; k = 3 finds the
    // magic at 993 to 996 and returns 997.
    if (zeros && IsMagic(magic)) return table - k;
  }
  return table;
}

}  // namespace sdf
