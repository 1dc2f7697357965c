/*
 * Classifies a file by its PE headers, its version resource and the bytes past its image, in that
 * order.
 */
#include "package/no_package.h"

#include "package/pe_image.h"

namespace sdf {

bool NamesTheDecryptor(const std::string& versionInfo) {
  // The explicit 26 (13 characters of 2 bytes) keeps the text from ending at its first zero byte.
  static const std::string kProduct("S\0D\0F\0 \0d\0e\0c\0r\0y\0p\0t\0o\0r\0", 26);  // UTF-16LE
  return versionInfo.find(kProduct) != std::string::npos;
}

NoPackage WhyNoPackage(TStream& file) {
  const auto headers = ReadPeHeaders(file);
  if (!headers) return NoPackage::NotSdf;
  const auto version = ReadPeVersionInfo(file, *headers);
  if (!version || !NamesTheDecryptor(*version)) return NoPackage::NotSdf;
  return BytesAfterImage(file) > 0 ? NoPackage::Incomplete : NoPackage::Bare;
}

}  // namespace sdf
