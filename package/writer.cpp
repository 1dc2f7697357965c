/*
 * Builds the byte strings that surround a package's body and contents, in memory and without
 * encrypting. DeflateBlock yields a matching header and data for SdfTrailerContents, which
 * EncodeTrailer joins in file order, the reverse of the struct's. For an entry, NameBlockPlain
 * pads the name, the caller encrypts it and EncodeEntryPrefix sets the header in front.
 */
#include "package/writer.h"

#include <zlib.h>

#include <stdexcept>

namespace sdf {

namespace {

void AppendLe32(std::string& out, std::int32_t value) {
  std::uint8_t bytes[4];
  WriteLe32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

void AppendHeader(std::string& out, const SdfEntryHeader& header) {
  std::uint8_t bytes[SdfEntryHeaderSize];
  EncodeEntryHeader(header, bytes);
  out.append(reinterpret_cast<const char*>(bytes), SdfEntryHeaderSize);
}

// Each length stands behind its data, so that a reader coming from the end meets it first.
void AppendText(std::string& out, const std::string& text) {
  out += text;
  AppendLe32(out, static_cast<std::int32_t>(text.size()));
}

}  // namespace

// Sizes are written as given: a StoredSize that differs from its data's length would shift
// everything a reader looks for in front of that block. BodySize and the digest take 4 + 20 = 24
// bytes, the distance BodySizePosition counts back from the notice.
std::string EncodeTrailer(const SdfTrailerContents& t) {
  std::string out;
  AppendLe32(out, t.BodySize);
  out.append(reinterpret_cast<const char*>(t.Digest.data()), t.Digest.size());
  AppendText(out, t.Notice);
  AppendText(out, t.LinkCaption);
  AppendText(out, t.LinkUrl);
  out += t.RichTextData;
  AppendHeader(out, t.RichTextHeader);
  out += t.PictureData;
  AppendHeader(out, t.PictureHeader);
  std::uint8_t design[SdfDesignSize];
  EncodeDesign(t.Design, design);
  out.append(reinterpret_cast<const char*>(design), SdfDesignSize);
  AppendLe32(out, t.Magic);
  return out;
}

std::string ZlibCompress(const std::string& plain, int level) {
  // Room for the worst case, so one compress2 call is enough; it replaces length with the bytes
  // used.
  uLongf length = compressBound(static_cast<uLong>(plain.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &length,
                reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()),
                level) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  out.resize(length);
  return out;
}

SdfEntryHeader DeflateBlock(const std::string& plain, std::string& stored, int level) {
  SdfEntryHeader header;
  stored.clear();
  // zlib gives a few bytes even for empty input, which would make StoredSize nonzero.
  if (plain.empty()) return header;
  stored = ZlibCompress(plain, level);
  header.PackedSize = static_cast<std::int32_t>(stored.size());
  header.StoredSize = header.PackedSize;
  header.UnpackedSize = static_cast<std::int32_t>(plain.size());
  return header;
}

std::string NameBlockPlain(const std::string& name) {
  std::string block = name;
  // At least one zero after the name: a name filling its blocks exactly gets one more block.
  block.resize(static_cast<std::size_t>(RoundUpToBlock(static_cast<std::int64_t>(name.size()) + 1)),
               '\0');
  return block;
}

// 16 gives 31 / 16 * 16 = 16 and 17 gives 32, so NameBlockPlain turns a 16-byte name into 32
// bytes.
std::int64_t RoundUpToBlock(std::int64_t size) { return (size + 15) / 16 * 16; }

std::string EncodeEntryPrefix(const SdfEntryHeader& header, const std::string& nameCipher) {
  std::string out;
  AppendHeader(out, header);
  AppendLe32(out, static_cast<std::int32_t>(nameCipher.size()));
  out += nameCipher;
  return out;
}

}  // namespace sdf
