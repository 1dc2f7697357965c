// Windows-1252, the code page of the program's texts and stored names, and UTF-8, the
// code page of Linux file systems and terminals.
//
// Every byte of Windows-1252 has a UTF-8 form, so the way there never fails. The five bytes
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same number, as Windows itself does, so that nothing stored is hidden.
#pragma once

#include <string>

namespace os {

std::string Utf8FromWindows1252(const std::string& text);
// False when text is not UTF-8 or holds a character Windows-1252 cannot store.
bool Windows1252FromUtf8(const std::string& text, std::string& out);
// Never fails: malformed UTF-8 and characters outside Windows-1252 become '?', and the C1
// controls of the undefined bytes come back as those bytes (a round trip keeps every byte).
std::string Windows1252FromUtf8Lossy(const std::string& text);
// One Unicode character's Windows-1252 byte, '?' when it has none.
char Windows1252FromCharacter(char32_t code);
// A Windows-1252 letter in upper case, as the Windows locale folds it: ASCII, the accented
// range 0xE0-0xFE but the division sign, and the four letters of the 0x8x/0x9x rows. One byte
// stays one byte (Windows also folds \xDF to "ss" in comparisons; names never need that).
char UpperCase1252(char c);
std::string UpperCase1252(std::string text);

}  // namespace os
