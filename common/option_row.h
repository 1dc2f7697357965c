// One option of a tool as its parser, --help, man page and shell completion all take it, so
// that none of them can lack an option the others have.
#pragma once

#include <string>
#include <vector>

namespace sdf::tools {

enum class TValueKind { None, File, Folder, Other };

struct TOptionRow {
  std::vector<std::string> Spellings;  // "-o", "--output": short first
  std::string Value;                   // "FILE", "[BITS]" (optional), or "" for a flag
  TValueKind Kind = TValueKind::None;  // what the value completes to
  std::string Words;                   // fixed values the completion offers ("de en")
  std::string Help;                    // --help's text; '\n' breaks it into lines
  std::string Manual;                  // the man page's paragraph, in roff
  std::string Shown = {};              // how --help and the page name it, when not the spellings
};

// The row spelled arg, or null.
const TOptionRow* FindOptionRow(const std::vector<TOptionRow>& rows, const std::string& arg);

// "  -o, --output FILE      the self-decrypting file to write", one line per line of Help.
std::string OptionHelp(const std::vector<TOptionRow>& rows);

}  // namespace sdf::tools
