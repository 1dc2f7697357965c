#include <cstdio>

#include "tools/common/shown_text.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/package_file.h"
#include "package/body.h"

namespace sdf::tools {

namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

void PrintText(std::ostream& out, const char* label, const std::optional<std::string>& text) {
  out << label;
  if (text) {
    out << "\"" << ShownText(*text) << "\"\n";
  } else {
    out << "(none)\n";
  }
}

void PrintBlock(std::ostream& out, const char* label, const TTrailerBlock& block) {
  out << label << block.Header.StoredSize << " bytes stored, " << block.Header.UnpackedSize
      << " bytes inflated";
  if (block.State == BlockState::TooLarge) {
    out << ": too large (over " << MaxBlockInflated << "), left out by the window";
  } else if (block.State == BlockState::Damaged) {
    out << ": damaged (its compressed data fails its checksum or does not end at its size),"
           " left out by the window";
  }
  out << "\n";
}

}  // namespace

int InfoCommand(const TCommandArgs& args, std::ostream& out) {
  TPackageFile package(args.File, /*checkBlocks=*/true);
  const TTrailerReader& t = *package.Trailer;
  TBodyReader body(*package.Stream, package.BodySizePosition);

  out << "kind: " << (t.InstallMode() ? "setup" : "archive") << "\n";
  out << "language: " << static_cast<int>(package.Design.Language)
      << (package.Design.Language == 1 ? " (English)" : package.Design.Language == 0 ? " (German)" : "")
      << "\n";
  PrintText(out, "link url: ", package.LinkUrl);
  PrintText(out, "link caption: ", package.LinkCaption);
  PrintText(out, "notice: ", package.Notice);
  PrintBlock(out, "picture: ", t.PictureBlock());
  PrintBlock(out, "description: ", t.RichTextBlock());
  out << "entries: " << (body.EntryCount() > 0 ? body.EntryCount() : 0) << "\n";
  out << "body size: " << body.BodySize() << "\n";
  PrintSignatureLine(*package.Stream, args.File, out);
  out << "design:\n";
  for (std::size_t i = 0; i < SdfDesignColorCount; ++i) {
    const SdfDesignColorField& f = DesignColorFields()[i];
    out << "  " << f.Name << " = " << Hex(package.Design.*f.Member) << "\n";
  }
  return ExitOk;
}

}  // namespace sdf::tools
