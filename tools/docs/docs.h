// What the tools' documents are made of: the option tables, written out as roff and bash.
#pragma once

#include <string>

namespace sdf::tools::docs {

// The page's template with its @OPTIONS@ (sdfpack) or @SYNOPSIS@ (sdfx) line filled in.
std::string ManPage(const std::string& tool, const std::string& pageTemplate);
std::string Completion(const std::string& tool);

}  // namespace sdf::tools::docs
