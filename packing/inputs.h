// The files to pack, from the paths on the command line, as tar takes them: each stored under
// its path as given ("C:\" + the path with backslashes), relative to the folder of the -C before
// it; a leading root is dropped with one note; folders are walked recursively. Entries are
// sorted by their stored names' bytes, so that a package is the same on every system. Links
// inside folders are reported and left out, as tar does without -h; with followLinks they are
// followed (a loop once). A link named on the command line is the user's choice: followed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "packing/writer.h"

namespace sdf::tools {

struct TInput {
  std::string Folder;  // the -C folder in effect (UTF-8), empty: the current folder
  std::string Path;    // as given (UTF-8)
};

struct TCollected {
  std::vector<TPackEntry> Entries;
  std::vector<std::string> Notes;  // what was left out or changed, one line each
};

// output: the package being made, never packed into itself. Raises EPackError for a missing
// input, a path with "..", a name Windows-1252 cannot store or that holds a backslash, and,
// listing every offending name, for names the readers would refuse (their stored-name rule),
// two inputs that would land on one file on Windows (names equal but for case) and a file
// whose name another input needs as a folder.
TCollected CollectInputs(const std::vector<TInput>& inputs, const std::filesystem::path& output,
                         bool followLinks = false);

// Marks the entry stored under name (a path as given, either slash) as the one to start, and
// no other; raises EPackError when none is.
void MarkToRun(std::vector<TPackEntry>& entries, const std::string& name);

}  // namespace sdf::tools
