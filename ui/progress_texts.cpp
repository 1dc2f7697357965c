/*
 * Builds the status and caption strings for progress; the words come from TranslateText, while
 * names and numbers are joined on here.
 */
#include "ui/progress_texts.h"

#include "ui/texts.h"

namespace sdf {

// Dividing as doubles keeps the fraction: 2 of 3 gives 66, where integer division would give 0.
int WholePercent(std::int64_t done, std::int64_t total) {
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100.0);
}

std::string PercentCaption(int percent) { return std::to_string(percent) + " %"; }

std::string DecryptStatus(std::uint8_t languageIndex, const std::string& currentName) {
  if (currentName.empty()) return TranslateText(languageIndex, "Initialisierung...");
  return TranslateText(languageIndex, "Entschl\xFCssle") + " " + currentName;
}

std::string DecompressStatus(std::uint8_t languageIndex, const std::string& currentName) {
  return TranslateText(languageIndex, "Dekomprimiere ") + currentName;
}

}  // namespace sdf
