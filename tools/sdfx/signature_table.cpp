// The certificate table both signature backends start from: whether the file carries one, and
// the PKCS#7 signature it holds.
#include "package/pe_image.h"
#include "package/records.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/signature.h"

namespace sdf::tools {

namespace {

constexpr std::uint16_t kPkcsSignedData = 2;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA

bool ReadAt(TStream& file, std::int32_t position, void* buffer, std::int32_t count) {
  return file.SeekTo(position, 0) == position && file.ReadBlock(buffer, count) == count;
}

}  // namespace

TSignatureReport ReadSignatureTable(TStream& file, std::vector<unsigned char>& certificate) {
  certificate.clear();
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
  const auto certificateLength = static_cast<std::uint32_t>(ReadLe32(table.data()));
  const std::uint16_t type = static_cast<std::uint16_t>(table[6] | table[7] << 8);
  if (certificateLength <= PeCertificateHeaderSize || certificateLength > table.size() ||
      type != kPkcsSignedData) {
    r.Problem = "the certificate table holds no PKCS#7 signature";
    return r;
  }
  certificate.assign(table.begin() + PeCertificateHeaderSize, table.begin() + certificateLength);
  return r;
}

}  // namespace sdf::tools
