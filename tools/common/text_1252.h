// Windows-1252, the code page of stored names and texts, and UTF-8, the terminal's and the
// Linux file system's.
#pragma once

#include <string>

namespace sdf::tools {

// Every byte has a character: the five bytes Windows-1252 leaves undefined become the control
// characters of the same number, so that nothing stored is hidden.
std::string Utf8From1252(const std::string& text);

// False when text is not UTF-8 or holds a character Windows-1252 cannot store.
bool Utf8To1252(const std::string& text, std::string& out);

}  // namespace sdf::tools
