/*
 * Builds a manual page by putting generated roff text into a template in place of its mark line.
 * ManPage picks the source by tool, the option rows for sdfpack or the command list for sdfx, and
 * Filled does the insertion. An unknown tool or a template without the mark raises
 * std::runtime_error.
 */
#include <stdexcept>

#include "tools/docs/docs.h"
#include "tools/sdfpack/option_table.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools::docs {
namespace {

// Text as roff shows it literally: '-' as '\-' so that it is no hyphen.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

std::string OptionsSection() {
  std::string section;
  for (const TOptionRow& row : SdfpackOptions()) {
    std::string names;
    // Shown replaces the list of spellings in one piece; otherwise they are joined, as in "-o,
    // --output", each bold on its own. Manual goes in without Roff because it holds roff markup
    // already.
    if (!row.Shown.empty()) {
      names = "\\fB" + Roff(row.Shown) + "\\fR";
    } else {
      for (const std::string& s : row.Spellings) names += (names.empty() ? "" : ", ") + ("\\fB" + Roff(s) + "\\fR");
    }
    if (!row.Value.empty()) names += " \\fI" + Roff(row.Value) + "\\fR";
    section += ".TP\n" + names + "\n" + row.Manual + "\n";
  }
  return section;
}

std::string SynopsisSection() {
  std::string section;
  for (const TCommand& c : Commands()) {
    std::string usage = c.Usage;
    // Joins a wrapped usage into one line: the line break and six spaces, seven characters, become
    // one space. The search starts over until none is left.
    for (std::string::size_type at; (at = usage.find("\n      ")) != std::string::npos;) {
      usage.replace(at, 7, " ");
    }
    section += ".B sdfx " + std::string(c.Name) + "\n" + Roff(usage) + "\n.br\n";
  }
  return section + ".B sdfx\n\\-\\-help | \\-\\-version\n";
}

std::string Filled(const std::string& page, const std::string& mark, const std::string& text) {
  // The mark's line break is matched and removed with it, so the inserted text has to end with its
  // own.
  const std::string line = mark + "\n";
  const std::string::size_type at = page.find(line);
  if (at == std::string::npos) throw std::runtime_error("the template has no " + mark + " line");
  return page.substr(0, at) + text + page.substr(at + line.size());
}

}  // namespace

std::string ManPage(const std::string& tool, const std::string& pageTemplate) {
  if (tool == "sdfpack") return Filled(pageTemplate, "@OPTIONS@", OptionsSection());
  if (tool == "sdfx") return Filled(pageTemplate, "@SYNOPSIS@", SynopsisSection());
  throw std::runtime_error("no tool " + tool);
}

}  // namespace sdf::tools::docs
