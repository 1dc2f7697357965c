// sdfx's run. A first pass walks the body once and keeps every entry (WalkBody); the run then
// reads only their contents, from the same stream, walking no header again. It is ExtractAll,
// always streamed, with the contents of entries up to ParallelEntryLimit stored bytes read in
// the package's order and then decrypted, inflated and written by the workers. Names, folders,
// output files and every report to the observer stay on the caller's thread and in the
// package's order (an entry is reported once its file is complete, without the progress inside
// it), so the files written, the reports and the failure raised are those of ExtractAll. A
// larger entry is streamed on the caller's thread once the entries before it are reported.
// Failures raise as ExtractAll's do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ordered_jobs.h"
#include "crypto/aes.h"
#include "extract/extraction.h"
#include "package/body.h"
#include "package/records.h"
#include "streams/stream.h"

namespace sdf {

constexpr std::int32_t ParallelEntryLimit = 4 * 1024 * 1024;

// An entry as the first pass found it: enough to read its contents without its header.
struct TWalkedEntry {
  SdfEntryHeader Header;
  std::int32_t ContentsPosition = 0;
  std::string Name;  // stored, decrypted once
};

// The first pass: walks body to its end, keeping every entry with its decrypted name. Raises as
// TBodyReader and DecodeEntryName do.
std::vector<TWalkedEntry> WalkBody(TBodyReader& body, const AesKey256& key);

// Writes the entries the first pass kept, reading their contents from package where it found
// them; body is the reader it walked, whose size and entry count the run takes. A body holding
// more entries than were kept is damage. options.UseTempFiles is not looked at. workers: none
// writes every entry on the caller's thread.
ExtractionResult ExtractAllWithWorkers(TStream& package, TBodyReader& body,
                                       const std::vector<TWalkedEntry>& entries,
                                       const AesKey256& key, const std::string& dest,
                                       ExtractionObserver& observer,
                                       const ExtractionOptions& options, TOrderedJobs* workers);

}  // namespace sdf
