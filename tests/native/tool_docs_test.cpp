// The tools' option tables, their parsers, --help, the man pages and the completions the build
// made from the tables: each option in one of them is in all of them, and nothing else is.
#include <regex>
#include <set>
#include <sstream>

#include "tests/native/tool_fixture.h"
#include "tools/sdfpack/option_table.h"
#include "tools/sdfx/commands.h"

namespace sdf {
namespace {

using namespace sdf::test;

std::string Generated(const std::string& name) {
  return ReadContents(fs::path(SDF_BINARY_DIR) / "docs" / name);
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const auto start = text.find(from);
  if (start == std::string::npos) return {};
  return text.substr(start, text.find(to, start) - start);
}

// Every word of text that looks like an option (-x, --word), read through roff's "\-" and
// font changes.
std::set<std::string> OptionWords(std::string text) {
  for (const char* roff : {"\\fB", "\\fR", "\\fI"}) {
    for (std::size_t at; (at = text.find(roff)) != std::string::npos;) text.replace(at, 3, " ");
  }
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  std::set<std::string> words;
  const std::regex option(R"((^|[^A-Za-z0-9-])(--?[A-Za-z0-9][A-Za-z0-9-]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    words.insert((*it)[2]);
  }
  return words;
}

std::set<std::string> SdfpackSpellings() {
  std::set<std::string> all;
  for (const tools::TOptionRow& row : tools::SdfpackOptions()) {
    all.insert(row.Spellings.begin(), row.Spellings.end());
  }
  return all;
}

using ToolDocs = ToolTest;

TEST_F(ToolDocs, SdfpackTakesAndTellsEveryOptionOfItsTable) {
  const std::set<std::string> table = SdfpackSpellings();
  // The parser takes each (and only those: it refuses what the table lacks).
  for (const tools::TOptionRow& row : tools::SdfpackOptions()) {
    for (const std::string& spelling : row.Spellings) {
      const bool value = !row.Value.empty() && row.Value.front() != '[';
      const ToolResult r = Run("sdfpack", spelling + (value ? " x" : "") + " </dev/null");
      EXPECT_EQ(r.Err.find("unknown option"), std::string::npos) << spelling << ": " << r.Err;
      EXPECT_EQ(r.Err.find("no handler"), std::string::npos) << spelling << ": " << r.Err;
    }
  }
  EXPECT_NE(Run("sdfpack", "--frobnicate").Err.find("unknown option --frobnicate"), std::string::npos);

  // The page's option list, the completion's words and --help's option column name the
  // table's spellings, no more and no fewer.
  const std::string page = Between(Generated("sdfpack.1"), ".SH OPTIONS", ".SH PASSWORDS");
  std::string heads;  // the names that head each .TP entry
  for (std::size_t at = 0; (at = page.find(".TP\n", at)) != std::string::npos; at += 4) {
    heads += page.substr(at + 4, page.find('\n', at + 4) - at - 4) + "\n";
  }
  std::set<std::string> named = OptionWords(heads);
  for (int level = 1; level <= 8; ++level) named.insert("-" + std::to_string(level));  // "-0 ... -9"
  EXPECT_EQ(named, table);
  const std::string completion = Generated("sdfpack.bash");
  std::set<std::string> completed = OptionWords(Between(completion, "if [[ $cur == -* ]]", "else"));
  completed.erase("-W");  // compgen's own
  EXPECT_EQ(completed, table);
  std::string column;
  std::istringstream help(Run("sdfpack", "--help").Out);
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("  -", 0) == 0) column += line.substr(0, 25) + "\n";
  }
  std::set<std::string> helped = OptionWords(column);
  for (int level = 1; level <= 8; ++level) helped.insert("-" + std::to_string(level));
  EXPECT_EQ(helped, table);
}

TEST_F(ToolDocs, SdfxTellsEveryCommandAndOptionOfItsTable) {
  const std::string page = Generated("sdfx.1");
  const std::string completion = Generated("sdfx.bash");
  const std::string description = Between(page, ".SH DESCRIPTION", ".SH EXIT");
  for (const tools::TCommand& c : tools::Commands()) {
    EXPECT_NE(description.find(".B " + std::string(c.Name) + "\n"), std::string::npos)
        << "the page does not describe " << c.Name;
    EXPECT_NE(completion.find(std::string(c.Name) + " "), std::string::npos) << c.Name;
    // The usage line that --help and the synopsis show names each option the parser takes
    // (by one of its spellings), and no other; the completion offers every spelling.
    const std::set<std::string> usage = OptionWords(c.Usage);
    std::set<std::string> taken{"--password-file"};
    const std::string line = Between(completion, "      " + std::string(c.Name) + ")", "\n");
    for (std::string pattern : c.Options) {
      pattern = pattern.substr(0, pattern.find('='));
      bool shown = false;
      for (std::size_t start = 0, bar;; start = bar + 1) {
        bar = pattern.find('|', start);
        const std::string spelling = pattern.substr(start, bar - start);
        taken.insert(spelling);
        shown = shown || usage.count(spelling) != 0;
        EXPECT_NE(line.find(" " + spelling), std::string::npos) << c.Name << " " << spelling;
        if (bar == std::string::npos) break;
      }
      EXPECT_TRUE(shown) << c.Name << " takes " << pattern << " but its usage does not show it";
    }
    for (const std::string& o : usage) EXPECT_TRUE(taken.count(o)) << c.Name << " shows " << o;
    const ToolResult help = Run("sdfx", "--help");
    EXPECT_NE(help.Out.find(std::string("sdfx ") + c.Name + " " + c.Usage), std::string::npos) << c.Name;
    EXPECT_NE(page.find(".B sdfx " + std::string(c.Name) + "\n"), std::string::npos) << c.Name;
  }
}

}  // namespace
}  // namespace sdf
