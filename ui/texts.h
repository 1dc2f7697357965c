// The program's own texts in German and English.
//
// Every text the program's steps show is written as a German key text and passes through
// TranslateText just before it is shown. Texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace sdf {

constexpr std::uint8_t LanguageGerman = 0;
constexpr std::uint8_t LanguageEnglish = 1;

// The table row whose key equals key (the user's locale, ignoring case) gives its text for
// languageIndex: 0 German (the caller's own spelling where the row keeps the key), 1 English,
// any other value the empty text. A key that is in no row comes back unchanged.
std::string TranslateText(std::uint8_t languageIndex, const std::string& key);

}  // namespace sdf
