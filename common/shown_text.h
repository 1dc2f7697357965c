// Texts from a package on their way to a terminal or a log. A package is outside input: its
// notice, link texts and stored names may hold control characters that a terminal would obey
// (clear the screen, set the title, move the cursor back over a line). They come out escaped
// the way `ls -b` shows them: "\r", "\n", "\t" ... by name, every other one as octal bytes
// ("\033"). That covers C0, DEL and C1, whose UTF-8 forms (U+0080-U+009F, "\302\233") some
// terminals read as controls too; Windows-1252's five undefined bytes arrive there. Bytes that
// are no UTF-8 are shown as octal as well.
#pragma once

#include <string>
#include <vector>

namespace sdf::tools {

// UTF-8 text with its control characters escaped.
std::string EscapeControls(const std::string& utf8);
// A Windows-1252 text from a package, as UTF-8 with its control characters escaped.
std::string ShownText(const std::string& windows1252);
// Items for one message line: the first few, comma-separated, then how many more.
std::string Listed(const std::vector<std::string>& items);

}  // namespace sdf::tools
