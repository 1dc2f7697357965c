// The files to pack, from the paths on the command line: files as they are, folders
// recursively (in name order). Each is stored as "C:\" + its path as given, with backslashes.
#pragma once

#include <string>
#include <vector>

#include "tools/sdfpack/writer.h"

namespace sdf::tools {

// Raises EPackError for a missing input, a path with "..", a name Windows-1252 cannot store,
// or two inputs that would be stored under one name.
std::vector<TPackEntry> CollectInputs(const std::vector<std::string>& paths);

// Marks the entry whose path (as given, either slash) is name; raises EPackError when none is.
void MarkToRun(std::vector<TPackEntry>& entries, const std::string& name);

}  // namespace sdf::tools
