/*
 * Turns a description of files, texts and pictures into the bytes of a package and notes where its
 * fields land. Build encrypts the entries in order into a body behind a four-byte count, then adds
 * the trailer, which carries the body's size. Entry offsets are taken going forwards, trailer
 * offsets backwards from the end, so a change of the format has to be followed in both. The
 * smaller functions make blocks, streams and patches for feeding or damaging a reader.
 */
#include "tests/support/package_builder.h"

#include <fstream>
#include <stdexcept>
#include <tuple>

#include "crypto/password.h"
#include "package/writer.h"
#include "tests/support/decryptor_image.h"
#include "tests/support/stream_bytes.h"

namespace sdf::test {

PackageBuilder& PackageBuilder::Add(BuilderEntry entry) {
  Entries.push_back(std::move(entry));
  return *this;
}

std::string PackageBuilder::Build(PackageLayout* layout) const {
  PackageLayout where;
  std::string file = Prefix;
  where.BodyAt = static_cast<std::int64_t>(file.size());

  std::string body(4, '\0');
  WriteLe32(reinterpret_cast<std::uint8_t*>(&body[0]), static_cast<std::int32_t>(Entries.size()));
  for (const BuilderEntry& e : Entries) {
    std::string data = e.Data ? *e.Data : (e.Packed ? ZlibCompress(e.Contents) : e.Contents);
    SdfEntryHeader header;
    // PackedSize has to be taken before the padding and StoredSize after it: 17 bytes of data give
    // PackedSize 17 and StoredSize 32.
    header.PackedSize = static_cast<std::int32_t>(data.size());
    header.UnpackedSize = static_cast<std::int32_t>(e.Contents.size());
    header.RunAfterExtract = e.RunAfterExtract ? 1 : 0;
    data.resize(static_cast<std::size_t>(RoundUpToBlock(static_cast<std::int64_t>(data.size()))),
                static_cast<char>(FillByte));
    header.StoredSize = static_cast<std::int32_t>(data.size());

    EntryLayout at;
    at.Header = header;
    // body does not hold this entry yet, so its size is the entry's distance from BodyAt.
    at.HeaderAt = where.BodyAt + static_cast<std::int64_t>(body.size());
    at.NameLengthAt = at.HeaderAt + SdfEntryHeaderSize;
    at.NameBlockAt = at.NameLengthAt + 4;
    // The format's least: zeros up to whole blocks, none after a name that fills them, which
    // readers must take too (our writers always end a name with a zero).
    std::string nameBlock = e.Name;
    nameBlock.resize(static_cast<std::size_t>(RoundUpToBlock(static_cast<std::int64_t>(e.Name.size()))),
                     '\0');
    const std::string nameCipher = AesCbcEncrypt(nameBlock, Password);
    at.ContentsAt = at.NameBlockAt + static_cast<std::int64_t>(nameCipher.size());
    where.Entries.push_back(at);

    body += EncodeEntryPrefix(header, nameCipher);
    body += AesCbcEncrypt(data, Password);
  }
  file += body;

  SdfTrailerContents trailer;
  trailer.Magic = Magic;
  trailer.Design = Design;
  trailer.PictureHeader = DeflateBlock(Picture, trailer.PictureData);
  trailer.RichTextHeader = DeflateBlock(RichText, trailer.RichTextData);
  if (RawPicture) std::tie(trailer.PictureHeader, trailer.PictureData) = *RawPicture;
  if (RawRichText) std::tie(trailer.RichTextHeader, trailer.RichTextData) = *RawRichText;
  trailer.LinkUrl = LinkUrl;
  trailer.LinkCaption = LinkCaption;
  trailer.Notice = Notice;
  trailer.Digest = Digest ? *Digest : ComputePasswordDigest(Password);
  trailer.BodySize = static_cast<std::int32_t>(body.size());
  file += EncodeTrailer(trailer);

  const std::int64_t n = static_cast<std::int64_t>(file.size());
  where.FileSize = n;
  where.MagicAt = n - 4;
  where.DesignAt = n - 104;
  where.PictureHeaderAt = n - 120;
  // Data lies before its header and text before its length, so the trailer can be read from its
  // end. With both StoredSize values 0 and no texts, RichTextHeaderAt is n - 136, LinkUrlLengthAt
  // n - 140, DigestAt n - 168 and BodySizeAt n - 172. The offsets hold only where StoredSize
  // equals the bytes really stored.
  const std::int64_t pictureTail = 120 + trailer.PictureHeader.StoredSize;
  where.RichTextHeaderAt = n - pictureTail - 16;
  const std::int64_t richTextTail = pictureTail + 16 + trailer.RichTextHeader.StoredSize;
  where.LinkUrlLengthAt = n - richTextTail - 4;
  where.LinkCaptionLengthAt = where.LinkUrlLengthAt - static_cast<std::int64_t>(LinkUrl.size()) - 4;
  where.NoticeLengthAt =
      where.LinkCaptionLengthAt - static_cast<std::int64_t>(LinkCaption.size()) - 4;
  where.DigestAt = where.NoticeLengthAt - static_cast<std::int64_t>(Notice.size()) - 20;
  where.BodySizeAt = where.DigestAt - 4;
  if (layout) *layout = where;
  return Signed ? AppendCertificateTable(std::move(file)) : file;
}

void PackageBuilder::WriteTo(const std::filesystem::path& path, PackageLayout* layout) const {
  const std::string file = Build(layout);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::pair<SdfEntryHeader, std::string> ClaimingBlock(std::int32_t unpacked) {
  SdfEntryHeader header;
  header.UnpackedSize = unpacked;
  // Deflate shrinks data by at most about 1032 to 1, so a claim of 10,000,000 bytes gets 9690
  // stored ones. 0xFF cannot open a zlib stream, whose first byte names method 8 in its low four
  // bits.
  header.StoredSize = header.PackedSize = unpacked / 1032 + 1;
  return {header, std::string(static_cast<std::size_t>(header.StoredSize), '\xFF')};
}

std::unique_ptr<TMemoryStream> MemoryStreamOf(const std::string& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  LoadStream(*stream, bytes);
  return stream;
}

void PatchLe32(std::string& file, std::int64_t offset, std::int32_t value) {
  // at() is asked for the last of the four bytes, so an offset past size - 4 throws
  // std::out_of_range before anything is written.
  WriteLe32(reinterpret_cast<std::uint8_t*>(&file.at(static_cast<std::size_t>(offset + 3)) - 3),
            value);
}

}  // namespace sdf::test
