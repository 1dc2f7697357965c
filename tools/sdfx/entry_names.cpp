/*
 * Decides which stored entries the operands on the command line choose. Selects spells a stored
 * name in two ways, as a path below the destination and as list prints it, and tries each operand
 * on both, through MatchesPattern or NamesEntry. It also marks the operands that hit something,
 * and Unmatched reads those marks, so its answer is final only after every entry's name has gone
 * through Selects.
 */
#include "tools/sdfx/entry_names.h"

#include <algorithm>

#include "os/text_1252.h"

namespace sdf::tools {

namespace {

// One such character is enough, so "a[1].txt" is taken as a pattern: it matches "a1.txt" and not
// the name spelled with brackets.
bool IsPattern(const std::string& operand) {
  return operand.find_first_of("*?[") != std::string::npos;
}

// The set at pattern[at] ('[' already seen); sets end to the index after ']', or npos when the
// set is not closed (then '[' stands for itself).
bool SetMatches(const std::string& pattern, std::size_t at, char c, std::size_t& end) {
  std::size_t i = at;
  const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  bool found = false;
  // A ']' in first place is a member and does not close the set: "[]a]" matches ']' or 'a'.
  for (bool first = true; i < pattern.size() && (first || pattern[i] != ']'); first = false) {
    const auto low = static_cast<unsigned char>(pattern[i]);
    auto high = low;
    // A '-' right before the closing ']' stands for itself, so "[a-]" holds 'a' and '-'. For
    // "[a-c]" low is 'a', high is 'c', and i moves on by three in all.
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = static_cast<unsigned char>(pattern[i + 2]);
      i += 2;
    }
    // Compared as unsigned, so that bytes above 127 sort after ASCII in a range.
    const auto u = static_cast<unsigned char>(c);
    if (u >= low && u <= high) found = true;
    ++i;
  }
  if (i >= pattern.size()) {
    end = std::string::npos;
    return false;
  }
  end = i + 1;
  return found != negated;
}

std::string Slashed(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// operand names the entry at path, or a folder on its way (with or without a trailing slash),
// as tar names a folder for everything below it.
bool NamesEntry(std::string operand, const std::string& path) {
  while (operand.size() > 1 && operand.back() == '/') operand.pop_back();
  // The slash after the prefix keeps "d" from naming "db.txt" while it does name "d/b.txt". The
  // size test comes first, so path[operand.size()] is in range.
  return path == operand ||
         (path.size() > operand.size() && path.compare(0, operand.size(), operand) == 0 &&
          path[operand.size()] == '/');
}

}  // namespace

std::string EntryPath(const std::string& storedName) {
  // "C:\d\b.txt" loses its first three characters and ends as "d/b.txt"; a name without such a
  // root is kept whole.
  const bool rooted = storedName.size() >= 3 && storedName[1] == ':' && storedName[2] == '\\';
  std::string path = os::Utf8FromWindows1252(rooted ? storedName.substr(3) : storedName);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool MatchesPattern(const std::string& pattern, const std::string& text) {
  // Iterative, with one point to go back to after the last '*': linear for ordinary patterns.
  const std::size_t none = std::string::npos;
  std::size_t p = 0, t = 0, starP = none, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        // The star first stands for nothing: matching goes on behind it at the same text position,
        // and both places are remembered for a retry.
        starP = ++p;
        starT = t;
        continue;
      }
      std::size_t end = 0;
      const bool hit = c == '?' ||
                       (c == '[' ? (SetMatches(pattern, p + 1, text[t], end) ||
                                    (end == none && text[t] == '['))  // unclosed: itself
                                 : c == text[t]);
      if (hit) {
        // A closed set is passed as a whole, up to the index after its ']'; anything else, an
        // unclosed '[' included, is one byte of pattern.
        p = c == '[' && end != none ? end : p + 1;
        ++t;
        continue;
      }
    }
    // Reached on a mismatch or when the pattern ran out before the text. The last star then takes
    // one more byte and the rest is tried again: "*.txt" on "a.b.txt" fails at the first dot's
    // "b", and starT moves on until ".txt" fits at index 3. Earlier stars need no retry, as the
    // last one can absorb the difference.
    if (starP == none) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// matched_ is sized from the member operands_, not from the moved-from parameter, which works
// because operands_ is declared first in the class.
TEntrySelection::TEntrySelection(std::vector<std::string> operands)
    : operands_(std::move(operands)), matched_(operands_.size(), false) {}

bool TEntrySelection::Selects(const std::string& storedName) {
  if (operands_.empty()) return true;
  const std::string path = EntryPath(storedName);
  const std::string shown = os::Utf8FromWindows1252(storedName);
  bool selected = false;
  // The loop does not stop at the first hit, since each operand that names this entry must be
  // marked; one left out could be reported by Unmatched.
  for (std::size_t i = 0; i < operands_.size(); ++i) {
    const std::string& operand = operands_[i];
    // A pattern is used as typed, so its backslashes fit the stored spelling and its slashes the
    // path. Plain names are slashed on both sides and may use either.
    const bool hit = IsPattern(operand)
                         ? MatchesPattern(operand, path) || MatchesPattern(operand, shown)
                         : NamesEntry(Slashed(operand), Slashed(shown)) ||
                               NamesEntry(Slashed(operand), path);
    if (hit) matched_[i] = true;
    selected = selected || hit;
  }
  return selected;
}

std::vector<std::string> TEntrySelection::Unmatched() const {
  std::vector<std::string> unmatched;
  for (std::size_t i = 0; i < operands_.size(); ++i) {
    if (!matched_[i]) unmatched.push_back(operands_[i]);
  }
  return unmatched;
}

}  // namespace sdf::tools
