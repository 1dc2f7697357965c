/*
 * Prints what a package tells about itself before any password is given. InfoCommand opens the
 * package, takes texts, design and block states from its trailer and the counts from the head of
 * the body, and writes them line by line. The helpers format single values; PictureSize reads raw
 * bytes through Le and has to check the length first, because Le does not.
 */
#include <cstdio>
#include <cstdlib>

#include "common/shown_text.h"
#include "package/body.h"
#include "package/rich_text_bounds.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/package_file.h"

namespace sdf::tools {

namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// A text that is absent prints (none), while one that is present but empty prints as a pair of
// quotes.
void PrintText(std::ostream& out, const char* label, const std::optional<std::string>& text) {
  out << label;
  if (text) {
    out << "\"" << ShownText(*text) << "\"\n";
  } else {
    out << "(none)\n";
  }
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  // Goes from the last byte to the first, as the lowest comes first in the file: the bytes 81 01
  // give 0x01, then 0x0181, which is 385. A count above 4 would push bits out of the result.
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// "385 x 185 pixels, 24 bits" from a bitmap's header (a BMP file or the bitmap information
// alone); empty when it holds none the window knows.
std::string PictureSize(const std::string& picture) {
  // A BMP file has a 14-byte file header in front of the bitmap information; without the "BM" mark
  // the information starts at 0.
  const std::size_t info = picture.compare(0, 2, "BM") == 0 ? 14 : 0;
  // Sixteen bytes cover the last field read below, the bit count at offset 14 with its two bytes,
  // so no Le call runs past the end.
  if (picture.size() < info + 16) return {};
  const std::uint32_t header = Le(picture, info, 4);
  long width = 0, height = 0;
  std::uint32_t bits = 0;
  if (header == 12) {  // BITMAPCOREHEADER
    width = Le(picture, info + 4, 2), height = Le(picture, info + 6, 2), bits = Le(picture, info + 10, 2);
  } else if (header >= 40 && picture.size() >= info + 40) {
    width = static_cast<std::int32_t>(Le(picture, info + 4, 4));
    // A negative height marks rows stored from the top down, so its sign is dropped. The cast to
    // 32 bits signed comes first: 0xFFFFFF47 is then -185 and prints as 185, where a 64-bit long
    // would otherwise hold 4294967111.
    height = std::labs(static_cast<std::int32_t>(Le(picture, info + 8, 4)));
    bits = Le(picture, info + 14, 2);
  } else {
    return {};
  }
  return std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
         std::to_string(bits) + " bits";
}

void PrintBlock(std::ostream& out, const char* label, const TTrailerBlock& block,
                const std::string& picture = {}) {
  out << label << block.Header.StoredSize << " bytes stored, " << block.Header.UnpackedSize
      << " bytes inflated";
  // The picture's bytes are described only when the block inflated; the description's call passes
  // none and gets the sizes alone.
  if (block.State == BlockState::Inflated && !picture.empty()) {
    const std::string size = PictureSize(picture);
    out << ", " << (size.empty() ? "not a bitmap the window can show" : size);
  }
  if (block.State == BlockState::TooLarge) {
    out << ": too large (over " << MaxBlockInflated << "), left out by the window";
  } else if (block.State == BlockState::BeyondBounds) {
    out << ": beyond what a description holds (over " << MaxRichTextDepth << " groups deep, "
        << MaxRichTextGroups << " groups, " << MaxRichTextText << " bytes of text, "
        << MaxRichTextWord << " letters in one word or " << MaxRichTextBytes
        << " bytes), left out by the window";
  } else if (block.State == BlockState::Damaged) {
    out << ": damaged (its compressed data fails its checksum or does not end at its size),"
           " left out by the window";
  }
  out << "\n";
}

}  // namespace

int InfoCommand(const TCommandArgs& args, std::ostream& out) {
  // Asks for the trailer's blocks to be checked, as the lines for picture and description report
  // their state. Nothing here calls UnlockWith, so no password is asked for.
  TPackageFile package(args.File, /*checkBlocks=*/true);
  const TTrailerReader& t = *package.Trailer;
  const TPackageTrailer& d = package.Description;
  TBodyReader body(*package.Stream, package.BodySizePosition);

  out << "kind: " << (t.InstallMode() ? "setup" : "archive") << "\n";
  // A language other than 0 or 1 prints as its bare number.
  out << "language: " << static_cast<int>(d.Design.Language)
      << (d.Design.Language == 1 ? " (English)" : d.Design.Language == 0 ? " (German)" : "")
      << "\n";
  PrintText(out, "link url: ", d.LinkUrl);
  PrintText(out, "link caption: ", d.LinkCaption);
  PrintText(out, "notice: ", d.Notice);
  PrintBlock(out, "picture: ", t.PictureBlock(), d.Picture);
  PrintBlock(out, "description: ", t.RichTextBlock());
  // A negative count is shown as 0.
  out << "entries: " << (body.EntryCount() > 0 ? body.EntryCount() : 0) << "\n";
  out << "body size: " << body.BodySize() << "\n";
  PrintSignatureLine(*package.Stream, args.File, out);
  out << "design:\n";
  for (std::size_t i = 0; i < SdfDesignColorCount; ++i) {
    const SdfDesignColorField& f = DesignColorFields()[i];
    // f.Member is a pointer to a member, so each row of the table picks its own colour out of the
    // same Design, and the loop needs no list of field names.
    out << "  " << f.Name << " = " << Hex(d.Design.*f.Member) << "\n";
  }
  return ExitOk;
}

}  // namespace sdf::tools
