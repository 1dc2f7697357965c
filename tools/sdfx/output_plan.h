// sdfx extract's first pass: every output path is decided before anything is written, so that
// a refusal leaves the destination as it was.
//
// Inside the package: two entries that land on one file, compared without case as Windows
// compares names ("C:\a.txt", "D:\A.TXT", "a.txt"), are refused (EFailure Unsafe) unless
// existing files are replaced, when the later one wins as in the program; a file whose path
// is the folder of another entry is damage (Damaged). On the disk: a folder where a file must
// go, or a file where a folder must go, is refused (Exists); so are existing files, unless
// they are replaced or kept.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sdf::tools {

// What to do with an output file that exists already.
enum class ExistingFiles { Refuse, Replace, Keep };

struct TPlannedEntry {
  std::string Name;        // as stored
  std::int64_t Bytes = 0;  // what it holds once written
};

struct TOutputPlan {
  std::set<std::string> Kept;  // stored names of entries not written: their files exist
  std::int64_t Bytes = 0;      // what the entries to be written hold
};

// entries: the chosen ones in package order; dest: the destination's program path. Names the
// run skips on its own (unsafe, or below a link) are left to it. Raises EFailure as above.
TOutputPlan PlanOutput(const std::vector<TPlannedEntry>& entries, const std::string& dest,
                       ExistingFiles existing);

// The package's own part of the plan, with no destination: the Unsafe and Damaged refusals
// above as extract makes them without --overwrite. sdfx test's first pass, so that a package
// that tests sound also extracts.
void CheckEntryNames(const std::vector<TPlannedEntry>& entries);

}  // namespace sdf::tools
