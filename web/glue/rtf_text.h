// The package's description as a rich-text view would show it: paragraphs of runs of text,
// each run bold, italic or underlined or not; every other formatting is dropped. The page
// builds its own elements from these, so nothing of the package is ever taken as markup.
// Text that is no RTF comes back as it is, unformatted, one paragraph a line.
#pragma once

#include <string>
#include <vector>

namespace sdf::web {

enum : unsigned { RunBold = 1, RunItalic = 2, RunUnderline = 4 };

struct TRichRun {
  std::string Text;    // Windows-1252; a line break within the paragraph is '\n', a tab '\t'
  unsigned Style = 0;  // Run* bits
};
using TRichParagraph = std::vector<TRichRun>;

// \uN characters outside Windows-1252 become '?'. Groups that hold no visible text (font and
// colour tables, pictures, "\*" destinations, fields' instructions) are left out.
std::vector<TRichParagraph> RtfToParagraphs(const std::string& rtf);

}  // namespace sdf::web
