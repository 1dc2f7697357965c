/*
 * Generates bash completion scripts from the tools' own option and command tables, so the scripts
 * follow the tables. Both generators sort the options that take a value into files, folders and
 * others, and ValueCases turns these lists into arms of a bash case over the previous word. Only
 * when no arm matches does the script look at the current word: after a dash it offers options,
 * otherwise file names. Completion picks the generator by tool name.
 */
#include <algorithm>
#include <stdexcept>

#include "tools/docs/docs.h"
#include "tools/sdfpack/option_table.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools::docs {
namespace {

// Joins spellings into one bash case pattern: -o and --output give "-o | --output".
std::string Alternatives(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " | ") + w;
  return text;
}

// Joins with blanks, at which compgen -W splits its list.
std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// The case arms for the word after an option that takes a value.
std::string ValueCases(const std::vector<std::string>& files, const std::vector<std::string>& folders,
                       const std::vector<std::string>& others) {
  // An empty list writes no arm, since a case arm without a pattern is a syntax error in bash. The
  // last group's arm returns without suggestions, so that file names are not offered for a value
  // that is neither file nor folder.
  std::string text;
  if (!files.empty()) text += "    " + Alternatives(files) + ")\n      COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
  if (!folders.empty()) text += "    " + Alternatives(folders) + ")\n      COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
  if (!others.empty()) text += "    " + Alternatives(others) + ")\n      return ;;\n";
  return text;
}

std::string SdfpackCompletion() {
  std::vector<std::string> files, folders, others, all;
  std::string fixed;
  for (const TOptionRow& row : SdfpackOptions()) {
    all.insert(all.end(), row.Spellings.begin(), row.Spellings.end());
    // Such an option gets no arm, so the word after it is completed like any other. front() needs
    // the test for empty before it.
    if (row.Value.empty() || row.Value.front() == '[') continue;  // a flag, or a value it may lack
    if (!row.Words.empty()) {
      // Fixed words do not rule out a file: a File option with Words offers both. This string
      // hides the outer list of the same name inside the block.
      const std::string files = row.Kind == TValueKind::File ? " $(compgen -f -- \"$cur\")" : "";
      fixed += "    " + Alternatives(row.Spellings) + ")\n      COMPREPLY=($(compgen -W '" + row.Words +
               "' -- \"$cur\")" + files + "); return ;;\n";
      // The option has its own arm now and must stay out of the three lists.
      continue;
    }
    auto& list = row.Kind == TValueKind::File ? files : row.Kind == TValueKind::Folder ? folders : others;
    list.insert(list.end(), row.Spellings.begin(), row.Spellings.end());
  }
  return "# bash completion for sdfpack, made from its option table\n"
         "_sdfpack() {\n"
         "  local cur prev\n"
         "  cur=${COMP_WORDS[COMP_CWORD]}\n"
         "  prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  case $prev in\n" +
         fixed + ValueCases(files, folders, others) +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W '" + Words(all) + "' -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _sdfpack sdfpack\n";
}

// "-o|--output=DIR": its spellings and its value's name.
void SplitPattern(const std::string& pattern, std::vector<std::string>& spellings, std::string& value) {
  // "-o|--output=DIR" gives the value DIR and the names "-o|--output", split at the bar into two
  // spellings. Without "=", equals is npos, so the value is empty and substr(0, npos) takes the
  // whole pattern.
  const std::string::size_type equals = pattern.find('=');
  value = equals == std::string::npos ? "" : pattern.substr(equals + 1);
  const std::string names = pattern.substr(0, equals);
  for (std::string::size_type start = 0;;) {
    const std::string::size_type bar = names.find('|', start);
    // For the last name bar is npos, and the huge count simply takes the rest.
    spellings.push_back(names.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

std::string SdfxCompletion() {
  std::vector<std::string> files, folders, others, commands;
  std::string perCommand;
  // Adds the pattern's spellings to the given list and files those with a value under its kind.
  // Each call needs an empty list, because the loop goes over everything in it.
  auto sort = [&](const std::string& pattern, std::vector<std::string>& spellings) {
    std::string value;
    SplitPattern(pattern, spellings, value);
    if (value.empty()) return;
    auto& list = value == "FILE" ? files : value == "DIR" ? folders : others;
    for (const std::string& s : spellings) {
      // Several commands may share an option; its spelling is needed only once, as the value arms
      // do not look at the command.
      if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    }
  };
  std::vector<std::string> common;
  sort(kPasswordFileOption, common);
  // Added by hand after the sorting: it takes no value and needs no arm.
  common.push_back("--help");
  for (const TCommand& c : Commands()) {
    commands.push_back(c.Name);
    std::vector<std::string> spellings;
    for (const char* pattern : c.Options) sort(pattern, spellings);
    // The blank after the opening quote keeps the first added spelling apart from the common
    // options already in the variable. A command without options gets no arm and offers just the
    // common ones.
    if (!spellings.empty()) perCommand += "      " + std::string(c.Name) + ") options+=' " + Words(spellings) + "' ;;\n";
  }
  // The first word is completed as a command and returns early. Later, COMP_WORDS[1] names the
  // command whose options join the common ones.
  return "# bash completion for sdfx, made from its command table\n"
         "_sdfx() {\n"
         "  local cur prev\n"
         "  cur=${COMP_WORDS[COMP_CWORD]}\n"
         "  prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
         "    COMPREPLY=($(compgen -W '" + Words(commands) + " --help --version' -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  case $prev in\n" +
         ValueCases(files, folders, others) +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    local options='" + Words(common) + "'\n"
         "    case ${COMP_WORDS[1]} in\n" +
         perCommand +
         "    esac\n"
         "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _sdfx sdfx\n";
}

}  // namespace

// An unknown tool name throws, so no empty script can result.
std::string Completion(const std::string& tool) {
  if (tool == "sdfpack") return SdfpackCompletion();
  if (tool == "sdfx") return SdfxCompletion();
  throw std::runtime_error("no tool " + tool);
}

}  // namespace sdf::tools::docs
