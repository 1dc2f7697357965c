#include "package/body.h"

#include <algorithm>
#include <new>
#include <vector>

#include "crypto/cbc_stream.h"
#include "crypto/decrypt.h"
#include "package/failure.h"
#include "streams/zlib_stream.h"

namespace sdf {

namespace {

constexpr std::int32_t kFixedEntryBytes = SdfEntryHeaderSize + 4;
// Header, name length and the smallest name block.
constexpr std::int32_t kSmallestEntry = kFixedEntryBytes + 16;

// Sizes no writer can produce; nullptr when the header is possible.
const char* CheckEntrySizes(const SdfEntryHeader& h) {
  if (h.StoredSize < 0 || h.StoredSize % 16 != 0) return "stored size not a multiple of 16";
  if (h.PackedSize < 0 || h.UnpackedSize < 0) return "negative entry size";
  if (h.PackedSize > h.StoredSize) return "packed size larger than the stored size";
  if (IsPacked(h) && h.UnpackedSize > MaxInflatedSize(h.PackedSize)) {
    return "unpacked size out of range";
  }
  if (h.StoredSize == 0 && h.UnpackedSize != 0) return "unpacked size without contents";
  return nullptr;
}

// Moves up to count bytes from source to out; the number moved.
std::int32_t Pump(TStream& source, std::int32_t count, TStream& out,
                  TCbcDecryptionStream& cipher, const EntryProgressProc& progress) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, TStream::CopyChunk)));
  std::int32_t written = 0;
  while (written < count) {
    const std::int32_t want = std::min<std::int32_t>(count - written, TStream::CopyChunk);
    const std::int32_t got = source.ReadData(buffer.data(), want);
    if (got <= 0) break;
    if (out.WriteBlock(buffer.data(), got) != got) throw EFailure(FailureKind::Io, "write error");
    written += got;
    if (progress) progress(cipher.Position(), written);
  }
  return written;
}

}  // namespace

TBodyReader::TBodyReader(TStream& package, std::int32_t bodySizePosition) : package_(package) {
  bodySize_ = ReadLe32At(bodySizePosition, "body size field truncated");
  if (bodySize_ < 4 || bodySize_ > bodySizePosition) Fail("body size out of range");
  bodyEnd_ = bodySizePosition;
  bodyStart_ = bodySizePosition - bodySize_;
  entryCount_ = ReadLe32At(bodyStart_, "entry count truncated");
  if (entryCount_ > 0 && entryCount_ > (bodySize_ - 4) / kSmallestEntry) {
    Fail("entry count out of range");
  }
  next_ = bodyStart_ + 4;
}

void TBodyReader::Fail(const char* what) {
  failure_ = what;
  throw PackageDamage(what);
}

std::int32_t TBodyReader::ReadLe32At(std::int32_t position, const char* what) {
  std::uint8_t bytes[4];
  if (position < 0 || package_.SeekTo(position, 0) != position ||
      package_.ReadBlock(bytes, 4) != 4) {
    Fail(what);
  }
  return ReadLe32(bytes);
}

bool TBodyReader::NextEntry(TBodyEntry& entry) {
  if (failure_) throw PackageDamage(failure_);
  if (entriesRead_ >= entryCount_) return false;

  const std::int32_t left = bodyEnd_ - next_;
  if (left < kFixedEntryBytes) Fail("entry header past the body");
  std::uint8_t fixed[kFixedEntryBytes];
  if (package_.SeekTo(next_, 0) != next_ ||
      package_.ReadBlock(fixed, kFixedEntryBytes) != kFixedEntryBytes) {
    Fail("entry header truncated");
  }
  const SdfEntryHeader header = DecodeEntryHeader(fixed);
  const std::int32_t nameLength = ReadLe32(fixed + SdfEntryHeaderSize);
  if (nameLength <= 0 || nameLength % 16 != 0 || nameLength > left - kFixedEntryBytes) {
    Fail("name length out of range");
  }
  if (const char* bad = CheckEntrySizes(header)) Fail(bad);
  if (header.StoredSize > left - kFixedEntryBytes - nameLength) Fail("stored size past the body");

  entry.Header = header;
  entry.NameBlock.assign(static_cast<std::size_t>(nameLength), '\0');
  if (package_.ReadBlock(&entry.NameBlock[0], nameLength) != nameLength) {
    Fail("name block truncated");
  }
  entry.ContentsPosition = next_ + kFixedEntryBytes + nameLength;
  next_ = entry.ContentsPosition + header.StoredSize;
  ++entriesRead_;
  return true;
}

std::string DecodeEntryName(const std::string& nameBlock, const AesKey256& key) {
  TMemoryStream source;
  const auto length = static_cast<std::int32_t>(nameBlock.size());
  if (source.WriteBlock(nameBlock.data(), length) != length) throw std::bad_alloc();
  std::string name;
  std::int32_t total = 0;
  DecryptToString(source, key, name, total, {});
  const auto zero = name.find('\0');
  if (zero != std::string::npos) name.resize(zero);
  return name;
}

void DecodeEntryContents(TStream& package, const SdfEntryHeader& header, const AesKey256& key,
                         TStream& out, const EntryProgressProc& progress) {
  if (const char* bad = CheckEntrySizes(header)) throw PackageDamage(bad);
  if (header.StoredSize == 0) return;
  std::int32_t written = 0;
  try {
    TCbcDecryptionStream cipher(package, header.StoredSize, key);
    if (IsPacked(header)) {
      TLimitedStream zlibData(cipher, header.PackedSize);
      TDecompressionStream inflater(zlibData);
      written = Pump(inflater, header.UnpackedSize, out, cipher, progress);
      if (written == header.UnpackedSize && !inflater.EndsHere()) {
        throw PackageDamage("compressed contents do not end at their stated size");
      }
    } else {
      written = Pump(cipher, header.UnpackedSize, out, cipher, progress);
    }
  } catch (const EAESError&) {
    throw PackageDamage("contents truncated");
  } catch (const EDecompressionError&) {
    throw PackageDamage("compressed contents damaged");
  }
  if (written < header.UnpackedSize) throw PackageDamage("contents shorter than their size");
}

}  // namespace sdf
