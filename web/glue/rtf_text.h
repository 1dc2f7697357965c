// The package's description as plain text: what a rich-text view would show of an RTF
// document, without its formatting. Text that is no RTF comes back as it is.
#pragma once

#include <string>

namespace sdf::web {

// rtf and the result are Windows-1252 bytes; \uN characters outside Windows-1252 become '?'.
// Paragraphs and line breaks become '\n', tabs '\t'. Groups that hold no visible text (font and
// colour tables, pictures, "\*" destinations, fields' instructions) are left out.
std::string RtfToPlainText(const std::string& rtf);

}  // namespace sdf::web
