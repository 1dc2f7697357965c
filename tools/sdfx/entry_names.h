// How entries are named on sdfx's command line: by their path below the destination
// ("d/b.txt"), or as `list` prints them ("C:\d\b.txt"); a folder's name ("d", "d/") names
// everything below it, as with tar; a name holding *, ? or [...] is a pattern, matched as the
// shell does but with '*' crossing folders, as unzip does.
#pragma once

#include <string>
#include <vector>

namespace sdf::tools {

// A stored name (Windows-1252) as a path below the destination, in UTF-8 with '/': the drive
// root dropped, as extraction drops it.
std::string EntryPath(const std::string& storedName);

// Shell-style matching of the whole text: '*' any run, '?' one character (byte), "[...]" a set
// with ranges and a leading '!' or '^' for "none of".
bool MatchesPattern(const std::string& pattern, const std::string& text);

// The NAME and PATTERN operands of a command; with none, every entry is selected.
class TEntrySelection {
 public:
  explicit TEntrySelection(std::vector<std::string> operands);

  bool SelectsAll() const { return operands_.empty(); }
  // Whether the entry stored under storedName is chosen; remembers which operands matched.
  bool Selects(const std::string& storedName);
  // The operands no entry matched so far, in command-line order.
  std::vector<std::string> Unmatched() const;

 private:
  std::vector<std::string> operands_;
  std::vector<bool> matched_;
};

}  // namespace sdf::tools
