// The trailer a package's settings make: the design and language, the picture fitted to the
// window's box, the description, the link and the notice. One home for sdfpack's options and
// the maker's window, so that both make the same trailer of the same settings.
#pragma once

#include <string>
#include <vector>

#include "package/writer.h"
#include "packing/picture.h"

namespace sdf::tools {

struct TTrailerOptions {
  bool Setup = false;
  std::string Colors;  // a file of "Name = value" lines, "initial", or empty: the calm design
  bool English = false;
  std::string Picture;  // a file; empty: the default picture
  TPictureFit PictureFit = TPictureFit::Box;
  std::string Description;  // an .rtf or text file
  // UTF-8. Without address and caption the strip shows the title, by default the output's name.
  std::string LinkUrl, LinkCaption, Title, Notice;
  bool NoticeIsRaw = false;  // the notice's bytes as they are stored (Windows-1252)
  std::string Output;        // the package file
};

// Raises EPackError for a file that cannot be read or is no picture, and a text Windows-1252
// cannot hold (naming sdfpack's option). notes gets what the sender should hear of.
SdfTrailerContents TrailerFor(const TTrailerOptions& options, std::vector<std::string>& notes);

}  // namespace sdf::tools
