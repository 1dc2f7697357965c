/*
 * Looks options up by exact spelling and prints the same table as two-column help, so parsing and
 * help share one list. FindOptionSpec returns a pointer into the caller's vector, valid while that
 * is unchanged.
 */
#include "tools/common/option_spec.h"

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

const TOptionSpec* FindOptionSpec(const std::vector<TOptionSpec>& specs, const std::string& arg) {
  for (const TOptionSpec& spec : specs) {
    if (std::find(spec.Spellings.begin(), spec.Spellings.end(), arg) != spec.Spellings.end()) {
      return &spec;
    }
  }
  return nullptr;
}

std::string OptionHelp(const std::vector<TOptionSpec>& specs) {
  std::string help;
  for (const TOptionSpec& spec : specs) {
    std::string name = "  " + (spec.Shown.empty() ? Joined(spec.Spellings) : spec.Shown);
    if (!spec.Value.empty()) name += " " + spec.Value;
    std::string::size_type start = 0;
    // Runs at least once, so an option with empty help is still listed.
    do {
      const std::string::size_type end = spec.Help.find('\n', start);
      const std::string line = spec.Help.substr(start, end - start);
      // At least one blank must separate the columns: a name of 24 characters shares the line, one
      // of 25 gets its own.
      if (name.size() + 1 > kHelpColumn) {
        help += name + "\n";
        name.clear();
      }
      // After the clear this yields 25 blanks, which indent the continuation lines.
      name.resize(kHelpColumn, ' ');
      help += name + line + "\n";
      name.clear();
      start = end == std::string::npos ? end : end + 1;
    } while (start != std::string::npos);
  }
  return help;
}

}  // namespace sdf::tools
