// The trailer readers: the package's description, read backwards from the end of its file.
//
// ReadTrailer reads the whole trailer in its order into one description; the single readers
// below are its steps, each starting where the previous one stopped: CheckMagic, ReadDesign,
// ReadPicture, ReadRichText, ReadLinkUrl, ReadLinkCaption, ReadNotice. The tails
// (distances from the end of the file to a block's first data byte) are valid from the reader
// that sets them on; PasswordDigestMatches, Unlock and BodySizePosition need all of them.
//
// Everything is counted back from the package's end (package_end.h): the end of the file, or
// the start of a signed file's certificate table. Every length is checked against the file
// before it is used: a negative length, or one that
// points before the start of the file, raises a Damaged EFailure (the file is not a package).
// A picture or rich text whose compressed data is damaged (a bad checksum, a stream that does
// not end right after UnpackedSize bytes) is left out, like a picture that is no bitmap: the
// window starts without it. One that would inflate beyond MaxBlockInflated is left out unread,
// so a small package cannot claim gigabytes of memory; so is a rich text beyond the bounds
// of rich_text_bounds.h, which would crash or stall the control. The stream stays the caller's and is
// left wherever the last read put it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "crypto/aes.h"
#include "crypto/sec_hash.h"
#include "package/records.h"
#include "streams/stream.h"

namespace sdf {

// A package whose password was checked: what reading its body takes.
struct TUnlockedPackage {
  std::int32_t BodySizePosition = 0;  // where the BodySize field lies (TBodyReader)
  AesKey256 Key{};
};

// The most a picture or rich-text block may inflate to: 64 MiB, far above any real one.
constexpr std::int32_t MaxBlockInflated = 64 * 1024 * 1024;

// What became of a picture or rich-text block.
enum class BlockState {
  Empty,     // StoredSize or UnpackedSize is 0: nothing to inflate
  Inflated,  // its bytes were read
  Located,   // only its header was read (LocatePicture, LocateRichText)
  TooLarge,  // UnpackedSize is above MaxBlockInflated: left out, never inflated
  Damaged,   // its zlib data is damaged or fails its checksum: left out
  BeyondBounds,  // a rich text beyond rich_text_bounds.h (nesting, groups, size): left out
};

struct TTrailerBlock {
  SdfEntryHeader Header;  // as stored
  BlockState State = BlockState::Empty;
};

// How ReadTrailer treats the picture and the rich text.
enum class TrailerBlocks {
  Locate,   // only their headers read: no reader but info needs their bytes
  Inflate,  // inflated and kept, as the window shows them
};

// What ReadTrailer found.
enum class TrailerRead {
  NoMagic,   // the file does not end in a package's magic
  NoDesign,  // the file is too short for the design record
  Whole,     // every part read
};

// The package's description, as the trailer holds it.
struct TPackageTrailer {
  bool InstallMode = false;
  bool DesignRead = false;  // Design is the package's, even when a later part raised
  SdfDesign Design = InitialDesign();
  std::string Picture;   // inflated (TrailerBlocks::Inflate), empty when left out
  std::string RichText;  // likewise
  std::optional<std::string> LinkUrl, LinkCaption, Notice;  // nothing when none is stored
};

class TTrailerReader {
 public:
  // Finds the package's end once: the file does not change while it is read.
  explicit TTrailerReader(TStream& package);

  // Every step below in its order into trailer; the tails are then all set. Raises as the
  // steps do, trailer keeping what was read before.
  TrailerRead ReadTrailer(TPackageTrailer& trailer, TrailerBlocks blocks);

  // True when the file ends in SdfMagicArchive or SdfMagicSetup; sets InstallMode (setup
  // magic). A file shorter than 4 bytes or a stream that cannot tell its size gives false.
  bool CheckMagic();
  bool InstallMode() const { return installMode_; }
  // Where the package ends (n, the base of every tail); -1 when the stream cannot tell.
  std::int32_t PackageEnd() const { return end_; }

  // Reads the 100-byte record over design with one read; a short read changes only the bytes
  // read. False when the file cannot hold the record.
  bool ReadDesign(SdfDesign& design);

  // The inflated block, at most UnpackedSize bytes (fewer when the zlib stream ends early);
  // empty when StoredSize or UnpackedSize is 0, the block is too large or damaged. Set
  // PictureTail / RichTextTail and the block's description.
  std::string ReadPicture() { return PictureStep(BlockRead::Keep); }
  std::string ReadRichText() { return RichTextStep(BlockRead::Keep); }
  // The same steps without inflating: the header read, the tail set, the data untouched.
  void LocatePicture() { PictureStep(BlockRead::Locate); }
  void LocateRichText() { RichTextStep(BlockRead::Locate); }
  // The same steps inflating without keeping the bytes: the state tells Damaged from Inflated.
  void CheckPicture() { PictureStep(BlockRead::Check); }
  void CheckRichText() { RichTextStep(BlockRead::Check); }
  const TTrailerBlock& PictureBlock() const { return picture_; }
  const TTrailerBlock& RichTextBlock() const { return richText_; }

  // Set LinkUrlTail / LinkCaptionTail / NoticeTail. A stored length of 0 gives false (or no
  // notice) and leaves the text alone; otherwise the text is the stored bytes up to the first
  // zero byte, and the tail counts the whole stored length.
  bool ReadLinkUrl(std::string& url) {
    return TakeText(ReadText(richTextTail_, linkUrlTail_), url);
  }
  bool ReadLinkCaption(std::string& caption) {
    return TakeText(ReadText(linkUrlTail_, linkCaptionTail_), caption);
  }
  std::optional<std::string> ReadNotice() { return ReadText(linkCaptionTail_, noticeTail_); }

  // Compares the 20 stored digest bytes in front of the notice with digest, word by word.
  // False when they cannot be read.
  bool PasswordDigestMatches(const SecDigest& digest);

  // The one way in for readers that hold a decoded password: its digest checked against the
  // package's, then the key formed from it, with where the body's size stands. Nothing when
  // the password is not the package's. Raises as BodySizePosition does.
  std::optional<TUnlockedPackage> Unlock(const std::string& decodedPassword);

  // Where the BodySize field lies (n - NoticeTail - 24); raises a Damaged EFailure when that is
  // before the start of the file.
  std::int32_t BodySizePosition();

  std::int32_t PictureTail() const { return pictureTail_; }
  std::int32_t RichTextTail() const { return richTextTail_; }
  std::int32_t LinkUrlTail() const { return linkUrlTail_; }
  std::int32_t LinkCaptionTail() const { return linkCaptionTail_; }
  std::int32_t NoticeTail() const { return noticeTail_; }

 private:
  std::int64_t FileSize();
  enum class BlockRead { Locate, Check, Keep };
  // Reads the block's header, sets tail and block; inflates the data unless only locating.
  std::string ReadBlock(std::int32_t headerTail, std::int32_t& tail, TTrailerBlock& block,
                        BlockRead read);
  std::string PictureStep(BlockRead read);
  std::string RichTextStep(BlockRead read);
  std::optional<std::string> ReadText(std::int32_t previousTail, std::int32_t& tail);
  // A stored text into text, which keeps its value when none is stored.
  static bool TakeText(std::optional<std::string>&& stored, std::string& text) {
    if (!stored) return false;
    text = std::move(*stored);
    return true;
  }

  TStream& package_;
  std::int32_t end_;
  bool installMode_ = false;
  TTrailerBlock picture_;
  TTrailerBlock richText_;
  std::int32_t pictureTail_ = 0;
  std::int32_t richTextTail_ = 0;
  std::int32_t linkUrlTail_ = 0;
  std::int32_t linkCaptionTail_ = 0;
  std::int32_t noticeTail_ = 0;
};

}  // namespace sdf
