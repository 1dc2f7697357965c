/*
 * Locates a package's body by counting back from the end of the file, walks its entries forward
 * and decodes an entry into its output stream. BodySizePosition finds the size field from which
 * TBodyReader derives the body's bounds, and each NextEntry then yields a checked header.
 * DecodeEntryContents chains streams over the package: decryption, inflation if the entry is
 * packed, then the copy to the output. The reader and the decoding share the package stream's
 * position, so an entry's contents have to be taken before the next NextEntry moves it.
 */
#include "package/body.h"

#include <new>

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
  // StoredSize counts whole cipher blocks, so PackedSize may be smaller: 20 packed bytes fit in 32
  // stored ones, 33 do not.
  if (h.PackedSize > h.StoredSize) return "packed size larger than the stored size";
  if (IsPacked(h) && h.UnpackedSize > MaxInflatedSize(h.PackedSize)) {
    return "unpacked size out of range";
  }
  // DecodeEntryContents returns early when nothing is stored; without this check an entry claiming
  // bytes would succeed with no output.
  if (h.StoredSize == 0 && h.UnpackedSize != 0) return "unpacked size without contents";
  return nullptr;
}

// out, reporting after each write it took whole: the cipher's position (stored bytes consumed)
// and the bytes written.
class TReportingStream : public TStream {
 public:
  TReportingStream(TStream& out, TStream& cipher, const TEntryProgress& progress)
      : out_(out), cipher_(cipher), progress_(progress) {}
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    const std::int32_t wrote = out_.WriteBlock(buffer, count);
    if (wrote > 0) written_ += wrote;
    // A short write is not reported here; its count goes back to the copy, which raises.
    if (wrote == count) progress_.Handler(progress_.Context, cipher_.Position(), written_);
    return wrote;
  }
  // Answers only the query for the current position, with the bytes written so far; real moves get
  // -1.
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override {
    return origin == os::SeekCurrent && offset == 0 ? written_ : -1;
  }

 private:
  TStream& out_;
  TStream& cipher_;
  const TEntryProgress& progress_;
  std::int32_t written_ = 0;
};

}  // namespace

std::int32_t BodySizePosition(std::int32_t packageEnd, std::int32_t noticeTail) {
  if (packageEnd < 0) throw PackageDamage("file size unknown");
  // Taken in 64 bits so that no noticeTail can overflow it. An end of 1000 and a tail of 100 give
  // 876; a tail below -24 would land past the end and is refused below.
  const std::int64_t position = static_cast<std::int64_t>(packageEnd) - noticeTail - 24;
  if (position < 0) throw PackageDamage("body size field before the start of the file");
  if (position > packageEnd) throw PackageDamage("body size field out of range");
  return static_cast<std::int32_t>(position);
}

TBodyReader::TBodyReader(TStream& package, std::int32_t bodySizePosition) : package_(package) {
  bodySize_ = ReadLe32At(bodySizePosition, "body size field truncated");
  // At least the 4 bytes of the entry count, and no more than lies before the field, so bodyStart_
  // cannot be negative. With the field at 1000 and a size of 300, the body starts at 700 and the
  // first entry at 704.
  if (bodySize_ < 4 || bodySize_ > bodySizePosition) Fail("body size out of range");
  bodyEnd_ = bodySizePosition;
  bodyStart_ = bodySizePosition - bodySize_;
  entryCount_ = ReadLe32At(bodyStart_, "entry count truncated");
  // Dividing the room left avoids the overflow that multiplying an unchecked count could cause.
  if (entryCount_ > 0 && entryCount_ > (bodySize_ - 4) / kSmallestEntry) {
    Fail("entry count out of range");
  }
  next_ = bodyStart_ + 4;
}

void TBodyReader::Fail(const char* what) {
  // Only the pointer is kept, so what must outlive the reader; the callers pass string literals.
  failure_ = what;
  throw PackageDamage(what);
}

std::int32_t TBodyReader::ReadLe32At(std::int32_t position, const char* what) {
  std::uint8_t bytes[4];
  if (!ReadExactlyAt(package_, position, bytes, 4)) Fail(what);
  return ReadLe32(bytes);
}

bool TBodyReader::NextEntry(TBodyEntry& entry) {
  if (failure_) throw PackageDamage(failure_);
  if (entriesRead_ >= entryCount_) return false;

  const std::int32_t left = bodyEnd_ - next_;
  if (left < kFixedEntryBytes) Fail("entry header past the body");
  std::uint8_t fixed[kFixedEntryBytes];
  if (!ReadExactlyAt(package_, next_, fixed, kFixedEntryBytes)) Fail("entry header truncated");
  const SdfEntryHeader header = DecodeEntryHeader(fixed);
  const std::int32_t nameLength = ReadLe32(fixed + SdfEntryHeaderSize);
  // Compared by subtraction, as adding an unchecked length to a position could overflow.
  if (nameLength <= 0 || nameLength % 16 != 0 || nameLength > left - kFixedEntryBytes) {
    Fail("name length out of range");
  }
  if (const char* bad = CheckEntrySizes(header)) Fail(bad);
  // Keeps next_ at or below bodyEnd_, so left is never negative on the following call.
  if (header.StoredSize > left - kFixedEntryBytes - nameLength) Fail("stored size past the body");

  entry.Header = header;
  entry.NameBlock.assign(static_cast<std::size_t>(nameLength), '\0');
  // No seek is needed: the fixed part was just read, and the name block follows it directly.
  if (package_.ReadBlock(&entry.NameBlock[0], nameLength) != nameLength) {
    Fail("name block truncated");
  }
  entry.ContentsPosition = next_ + kFixedEntryBytes + nameLength;
  next_ = entry.ContentsPosition + header.StoredSize;
  ++entriesRead_;
  return true;
}

std::string DecodeEntryName(const std::string& nameBlock, const AesKey256& key,
                            std::int32_t& progressTotal, const AesProgressProc& progress) {
  TMemoryStream source;
  const auto length = static_cast<std::int32_t>(nameBlock.size());
  if (source.WriteBlock(nameBlock.data(), length) != length) throw std::bad_alloc();
  std::string name;
  DecryptToString(source, key, name, progressTotal, progress);
  return StoredText(std::move(name));
}

std::string DecodeEntryName(const std::string& nameBlock, const AesKey256& key) {
  std::int32_t total = 0;
  return DecodeEntryName(nameBlock, key, total, {});
}

void CopyExactly(TStream& source, TStream& out, std::int32_t count) {
  if (count <= 0) return;  // CopyBytesFrom would take 0 as "everything"
  const std::int32_t start = source.Position();
  const std::int32_t written = out.CopyBytesFrom(source, count);
  if (written >= count) return;
  // The source moving further than out accepted means that out failed. For a count of 100 with 60
  // written, a source that moved 64 is an Io failure, one that moved 60 ran dry.
  if (source.Position() - start > written) {
    throw EFailure(FailureKind::Io, "cannot write the whole file");
  }
  throw PackageDamage("contents shorter than their size");
}

void WriteEntryContents(TStream& plain, const SdfEntryHeader& header, TStream& out,
                        const TProgressEvent& inflateProgress) {
  if (!IsPacked(header)) {
    CopyExactly(plain, out, header.UnpackedSize);
    return;
  }
  // Ends the inflater's input at PackedSize, which keeps the rest of the last cipher block from
  // it.
  TLimitedStream zlibData(plain, header.PackedSize);
  TDecompressionStream inflater(zlibData);
  inflater.ProgressEvent = inflateProgress;
  try {
    inflater.SetPosition(0);
    CopyExactly(inflater, out, header.UnpackedSize);
    // CopyExactly stops at UnpackedSize, so data that inflates to more would otherwise pass
    // unnoticed.
    if (!inflater.EndsHere()) {
      throw PackageDamage("compressed contents do not end at their stated size");
    }
  } catch (const EDecompressionError&) {
    throw PackageDamage("compressed contents damaged");
  }
}

void DecodeEntryContents(TStream& package, const SdfEntryHeader& header, const AesKey256& key,
                         TStream& out, const TEntryProgress& progress) {
  // The header may come from a caller that did not get it through NextEntry.
  if (const char* bad = CheckEntrySizes(header)) throw PackageDamage(bad);
  if (header.StoredSize == 0) return;
  try {
    TCbcDecryptionStream cipher(package, header.StoredSize, key);
    if (progress.Handler == nullptr) return WriteEntryContents(cipher, header, out);
    TReportingStream reported(out, cipher, progress);
    WriteEntryContents(cipher, header, reported);
  } catch (const EAESError&) {
    throw PackageDamage("contents truncated");
  }
}

}  // namespace sdf
