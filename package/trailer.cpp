/*
 * Reads the trailer backwards from the package's end: magic, design, picture, rich text, three
 * texts, and in front of them the password digest. Each block or text lies before its own header
 * or length, so a step can only start from the tail the previous step left. Tails are distances
 * back from end_, not file positions. A wrong length raises PackageDamage, since nothing further
 * forward could be found. Data that does not inflate only marks its block, because the stored size
 * still leads on to the next field.
 */
#include "package/trailer.h"

#include "crypto/password.h"
#include "package/body.h"
#include "package/failure.h"
#include "package/package_end.h"
#include "package/rich_text_bounds.h"
#include "streams/zlib_stream.h"

namespace sdf {

namespace {

// Reads exactly count bytes at position, or raises: a trailer field that cannot be read in
// full means the lengths in front of it were wrong.
void ReadExactly(TStream& stream, std::int64_t position, void* buffer, std::int32_t count,
                 const char* what) {
  if (!ReadExactlyAt(stream, position, buffer, count)) throw PackageDamage(what);
}

// Keeps what is written to it in text, or only takes it when there is no text.
class TTextSink : public TStream {
 public:
  explicit TTextSink(std::string* text) : text_(text) {}
  // The sink has no contents to read back and no position to seek to; it only serves as the target
  // of a copy.
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    if (text_ != nullptr) {
      text_->append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    }
    return count;
  }
  std::int32_t SeekTo(std::int32_t, std::uint16_t) override { return -1; }

 private:
  std::string* text_;
};

// Inflates up to unpacked bytes of the zlib data in source, into keep when given (growing with
// what really comes out, never beyond unpacked). False when the stream does not end, checksum
// good, right after them. Damage raises EDecompressionError.
bool InflateBlock(TStream& source, std::int32_t unpacked, std::string* keep) {
  TDecompressionStream inflater(source);
  inflater.SetPosition(0);
  TTextSink sink(keep);
  // A stream that ends early has passed its checksum: the shorter block is what was packed.
  return sink.CopyBytesFrom(inflater, unpacked) < unpacked || inflater.EndsHere();
}

}  // namespace

TTrailerReader::TTrailerReader(TStream& package)
    : package_(package), end_(sdf::PackageEnd(package)) {}

std::int64_t TTrailerReader::FileSize() {
  if (end_ < 0) throw PackageDamage("file size unknown");
  return end_;
}

TrailerRead TTrailerReader::ReadTrailer(TPackageTrailer& trailer, TrailerBlocks blocks) {
  // The order of the steps is fixed, as each one sets the tail the next one needs. Without a magic
  // or a design the walk stops before any length is trusted.
  if (!CheckMagic()) return TrailerRead::NoMagic;
  trailer.InstallMode = installMode_;
  if (!ReadDesign(trailer.Design)) return TrailerRead::NoDesign;
  trailer.DesignRead = true;
  const BlockRead read = blocks == TrailerBlocks::Inflate ? BlockRead::Keep : BlockRead::Locate;
  trailer.Picture = PictureStep(read);
  trailer.RichText = RichTextStep(read);
  trailer.LinkUrl = ReadText(richTextTail_, linkUrlTail_);
  trailer.LinkCaption = ReadText(linkUrlTail_, linkCaptionTail_);
  trailer.Notice = ReadText(linkCaptionTail_, noticeTail_);
  return TrailerRead::Whole;
}

bool TTrailerReader::CheckMagic() {
  const std::int32_t n = end_;
  std::uint8_t bytes[4];
  if (n < 4 || !ReadExactlyAt(package_, n - 4, bytes, 4)) return false;
  const std::int32_t magic = ReadLe32(bytes);
  // This is set before the magic is known to be valid, so it means something only when CheckMagic
  // returns true.
  installMode_ = magic == SdfMagicSetup;
  return magic == SdfMagicArchive || magic == SdfMagicSetup;
}

bool TTrailerReader::ReadDesign(SdfDesign& design) {
  const std::int32_t n = end_;
  if (n < 4 + SdfDesignSize) return false;
  const std::int32_t position = n - 4 - SdfDesignSize;
  if (package_.SeekTo(position, 0) != position) return false;
  std::uint8_t bytes[SdfDesignSize];
  // A short read still counts as success: DecodeDesign lays only the bytes it got over the values
  // already in design.
  const std::int32_t got = package_.ReadData(bytes, SdfDesignSize);
  DecodeDesign(bytes, got, design);
  return true;
}

// headerTail is the distance from the end to the start of the block's header, with the data right
// in front of it. For a picture of 500 stored bytes headerTail is 4 + 100 + 16 = 120, and tail
// becomes 620.
std::string TTrailerReader::ReadBlock(std::int32_t headerTail, std::int32_t& tail,
                                      TTrailerBlock& block, BlockRead read) {
  const std::int64_t n = FileSize();
  std::uint8_t bytes[SdfEntryHeaderSize];
  ReadExactly(package_, n - headerTail, bytes, SdfEntryHeaderSize, "trailer block header out of range");
  const SdfEntryHeader header = DecodeEntryHeader(bytes);
  if (header.StoredSize < 0 || header.UnpackedSize < 0) {
    throw PackageDamage("negative trailer block size");
  }
  // Added in 64 bits, as a stored size near the 32-bit limit would overflow before the check.
  const std::int64_t end = static_cast<std::int64_t>(headerTail) + header.StoredSize;
  if (end > n) throw PackageDamage("trailer block before the start of the file");
  // The tail is set before any early return, so an empty, oversized or merely located block can
  // still be stepped over.
  tail = static_cast<std::int32_t>(end);
  block = {header, BlockState::Empty};
  if (header.StoredSize == 0 || header.UnpackedSize == 0) return {};
  // This check must come before the one for TooLarge: a size no zlib data could reach is damage,
  // while a possible but big one only drops the block.
  if (header.UnpackedSize > MaxInflatedSize(header.StoredSize)) {
    throw PackageDamage("trailer block inflated size out of range");
  }
  if (header.UnpackedSize > MaxBlockInflated) {
    block.State = BlockState::TooLarge;
    return {};
  }
  if (read == BlockRead::Locate) {
    block.State = BlockState::Located;
    return {};
  }
  block.State = BlockState::Inflated;

  // The block is copied out so that the inflater sees its stored bytes alone and cannot run on
  // into the fields behind them.
  TMemoryStream source;
  if (package_.SeekTo(static_cast<std::int32_t>(n - end), 0) != n - end ||
      source.CopyBytesFrom(package_, header.StoredSize) != header.StoredSize) {
    throw PackageDamage("trailer block truncated");
  }
  source.SetPosition(0);
  try {
    std::string inflated;
    // Without Keep the data is inflated only to test it, and the returned string stays empty.
    if (InflateBlock(source, header.UnpackedSize, read == BlockRead::Keep ? &inflated : nullptr)) {
      return inflated;
    }
  } catch (const EDecompressionError&) {
  }
  // Reached both when inflating raises and when the data goes on past the stated size.
  block.State = BlockState::Damaged;
  return {};
}

std::string TTrailerReader::PictureStep(BlockRead read) {
  return ReadBlock(4 + SdfDesignSize + SdfEntryHeaderSize, pictureTail_, picture_, read);
}

std::string TTrailerReader::RichTextStep(BlockRead read) {
  // The bounds need the bytes, even where only the state is asked for.
  std::string rtf = ReadBlock(pictureTail_ + SdfEntryHeaderSize, richTextTail_, richText_,
                              read == BlockRead::Check ? BlockRead::Keep : read);
  // The state changes but the tail stays, so the texts in front are read as usual.
  if (richText_.State == BlockState::Inflated && !WithinRichTextBounds(rtf)) {
    richText_.State = BlockState::BeyondBounds;
    return {};
  }
  return read == BlockRead::Keep ? rtf : std::string();
}

// The length field lies behind its text. With previousTail 636 and length 20, the length is read
// 640 bytes before the end, the text starts at 660, and tail becomes 660.
std::optional<std::string> TTrailerReader::ReadText(std::int32_t previousTail,
                                                    std::int32_t& tail) {
  const std::int64_t n = FileSize();
  std::uint8_t bytes[4];
  ReadExactly(package_, n - previousTail - 4, bytes, 4, "text length out of range");
  const std::int32_t length = ReadLe32(bytes);
  if (length < 0) throw PackageDamage("negative text length");
  const std::int64_t end = static_cast<std::int64_t>(previousTail) + 4 + length;
  if (end > n) throw PackageDamage("text before the start of the file");
  tail = static_cast<std::int32_t>(end);
  // A length of zero gives nothing, whereas a stored text that begins with a zero byte gives an
  // empty string.
  if (length == 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  ReadExactly(package_, n - end, &text[0], length, "text truncated");
  return StoredText(std::move(text));
}

bool TTrailerReader::PasswordDigestMatches(const SecDigest& digest) {
  const std::int32_t n = end_;
  // The 20 digest bytes lie directly in front of the notice, so noticeTail_ must have been set by
  // ReadText first.
  const std::int64_t position = static_cast<std::int64_t>(n) - noticeTail_ - 20;
  std::uint8_t stored[20];
  if (n < 0 || !ReadExactlyAt(package_, position, stored, 20)) return false;
  return DigestMatches(digest, stored);
}

std::optional<TUnlockedPackage> TTrailerReader::Unlock(const std::string& decodedPassword) {
  // A wrong password and a digest that cannot be read both give nothing; the key is made only
  // after a match.
  if (!PasswordDigestMatches(ComputePasswordDigest(decodedPassword))) return std::nullopt;
  return TUnlockedPackage{BodySizePosition(), MakeAesKey(decodedPassword)};
}

std::int32_t TTrailerReader::BodySizePosition() {
  // The qualifier is needed: without it the name would find this method instead of the free
  // function.
  return sdf::BodySizePosition(end_, noticeTail_);
}

}  // namespace sdf
