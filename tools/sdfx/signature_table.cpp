// The certificate table both signature backends start from: whether the file carries one, and
// the PKCS#7 signatures it holds.
#include "package/pe_image.h"
#include "package/records.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/signature.h"

namespace sdf::tools {

namespace {

constexpr std::uint16_t kPkcsSignedData = 2;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA

// True only when the seek lands on position and all count bytes arrive; a short read counts as
// failure.
bool ReadAt(TStream& file, std::int32_t position, void* buffer, std::int32_t count) {
  return file.SeekTo(position, 0) == position && file.ReadBlock(buffer, count) == count;
}

}  // namespace

// Signed is set as soon as a usable table is found, before its entries are examined. Signed with
// an empty signatures list therefore means a damaged table, and Problem says what is wrong.
TSignatureReport ReadSignatureTable(TStream& file,
                                    std::vector<std::vector<unsigned char>>& signatures) {
  signatures.clear();
  TSignatureReport r;
  const auto layout = ReadPeSigningLayout(file);
  if (!layout || (layout->TableOffset == 0 && layout->TableSize == 0)) {
    r.Problem = "no certificate table";
    return r;
  }
  if (!layout->TableValid) {
    r.Problem = "its security directory entry points at no certificate table at the end of the "
                "file (not followed)";
    return r;
  }
  r.Signed = true;
  std::vector<unsigned char> table(layout->TableSize);
  if (!ReadAt(file, static_cast<std::int32_t>(layout->TableOffset), table.data(),
              static_cast<std::int32_t>(table.size()))) {
    throw EFailure(FailureKind::Io, "cannot read the certificate table");
  }
  // Every entry counts: one left unread could carry what another reader of the table trusts.
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t left = table.size() - at;
    // With less than a header left the length becomes 0, which the check below rejects, so nothing
    // is read past the table's end.
    const auto length =
        left < PeCertificateHeaderSize ? 0u : static_cast<std::uint32_t>(ReadLe32(&table[at]));
    const std::uint16_t type = left < PeCertificateHeaderSize
                                   ? 0
                                   : static_cast<std::uint16_t>(table[at + 6] | table[at + 7] << 8);
    // A length no greater than the header holds no signature, and one beyond left would reach
    // outside the table. Refusing both also guarantees that the loop advances and that the copy
    // below stays within bounds.
    if (length <= PeCertificateHeaderSize || length > left || type != kPkcsSignedData) {
      r.Problem = signatures.empty() ? "the certificate table holds no PKCS#7 signature"
                                     : "its certificate table's signature " +
                                           std::to_string(signatures.size() + 1) +
                                           " is no PKCS#7 signature";
      // One bad entry voids those already read, so a caller gets either the whole table or
      // nothing.
      signatures.clear();
      return r;
    }
    signatures.emplace_back(table.begin() + static_cast<std::ptrdiff_t>(at + PeCertificateHeaderSize),
                            table.begin() + static_cast<std::ptrdiff_t>(at + length));
    // A length of 1001 moves on by 1008. If the last entry lacks its padding, at ends up beyond
    // the table's size, which simply ends the loop.
    at += (length + 7u) & ~std::size_t{7};  // entries start on 8-byte boundaries
  }
  return r;
}

}  // namespace sdf::tools
