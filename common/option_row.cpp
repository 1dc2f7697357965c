/*
 * Looks options up by their spelling and lays out the --help text from the same rows. The layout
 * has two columns: names on the left, help lines starting at a fixed column.
 */
#include "common/option_row.h"

#include <algorithm>

namespace sdf::tools {
namespace {

constexpr std::size_t kHelpColumn = 25;

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

}  // namespace

const TOptionRow* FindOptionRow(const std::vector<TOptionRow>& rows, const std::string& arg) {
  for (const TOptionRow& row : rows) {
    if (std::find(row.Spellings.begin(), row.Spellings.end(), arg) != row.Spellings.end()) {
      return &row;
    }
  }
  return nullptr;
}

std::string OptionHelp(const std::vector<TOptionRow>& rows) {
  std::string help;
  for (const TOptionRow& row : rows) {
    std::string name = "  " + (row.Shown.empty() ? Joined(row.Spellings) : row.Shown);
    if (!row.Value.empty()) name += " " + row.Value;
    std::string::size_type start = 0;
    // Runs at least once, so a row with an empty Help still shows its name.
    do {
      const std::string::size_type end = row.Help.find('\n', start);
      const std::string line = row.Help.substr(start, end - start);
      // A name of 24 characters still leaves one space before the help; one of 25 or more gets a
      // line of its own.
      if (name.size() + 1 > kHelpColumn) {
        help += name + "\n";
        name.clear();
      }
      name.resize(kHelpColumn, ' ');
      help += name + line + "\n";
      name.clear();
      // For "a\nb" the first pass takes "a" and sets start to 2; the second finds no break, takes
      // "b" and ends the loop with npos.
      start = end == std::string::npos ? end : end + 1;
    } while (start != std::string::npos);
  }
  return help;
}

}  // namespace sdf::tools
