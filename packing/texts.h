// The trailer's texts and colours as sdfpack takes them from files.
#pragma once

#include <string>

#include "package/records.h"

namespace sdf::tools {

// An RTF document is taken as it is; anything else is UTF-8 text, turned into a minimal RTF
// document (\, { and } escaped, other characters as \'hh in Windows-1252, lines as \par).
// Raises EPackError for text Windows-1252 cannot hold.
std::string DescriptionRtf(const std::string& fileBytes);

// "Name = value" lines naming SdfDesign colour fields; values in decimal or 0x hex; '#' starts
// a comment. Raises EPackError naming the line for anything else.
void ApplyDesignSettings(const std::string& text, SdfDesign& design);

// Reads a whole file; raises EPackError when it cannot.
std::string ReadTextFile(const std::string& path);

}  // namespace sdf::tools
