// What the progress handlers show: the status line at the start of a stream and the window
// caption of a percentage.
#pragma once

#include <cstdint>
#include <string>

namespace sdf {

// done / total x 100, in floating point, truncated toward zero; total must be above 0.
int WholePercent(std::int64_t done, std::int64_t total);

// "42 %": the window caption for a percentage (not translated).
std::string PercentCaption(int percent);

// "Entschlüssle " + name, or "Initialisierung..." before the first entry is named.
std::string DecryptStatus(std::uint8_t languageIndex, const std::string& currentName);
// "Dekomprimiere " + name: the key carries the blank.
std::string DecompressStatus(std::uint8_t languageIndex, const std::string& currentName);

}  // namespace sdf
