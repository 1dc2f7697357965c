// The extraction engine: walks a package body and writes every entry under a destination.
// It runs without a window; the window, sdfx and the benchmarks plug in through the observer
// (observer.h).
//
// An entry whose stored name is unsafe, or whose path below the destination runs through a
// link, is skipped on its own and listed in the result; the run goes on with the rest.
// Failures raise EFailure (package/failure.h): Damaged for a damaged package or entry, Exists
// for an output file that is there while Overwrite is off, Io or DiskFull (with the system's
// code) for a file that cannot be created or written. Whatever happens, the temporary files of
// the entry in progress are removed; files completed before the failure stay.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "extract/observer.h"
#include "os/download_mark.h"
#include "extract/output_file.h"
#include "package/failure.h"
#include "package/trailer.h"
#include "streams/stream.h"

namespace sdf {

struct ExtractionOptions {
  // The program's way: encrypted contents to a "raw" temporary file, decrypted to "dec", then
  // out. Without: package → decryption → inflation → output, streamed (same bytes).
  bool UseTempFiles = true;
  // An existing output file is overwritten; without, it is an error.
  bool Overwrite = true;
  // The download mark each output file is given once it is complete (see os/download_mark.h);
  // none when empty. Marks writes it: the system's when null.
  std::string DownloadMark;
  os::DownloadMarks* Marks = nullptr;
  // Takes a stored name; an entry it refuses is read past and not written. Empty: every entry.
  std::function<bool(const std::string& storedName)> Select;
  // Where the files go (extract/output_file.h): under their names at once when null.
  OutputFiles* Output = nullptr;
  // In a streamed run, an entry whose contents are damaged is listed in the result with no
  // file of it, and the run goes on; without, the run ends there.
  bool GoOnAfterDamage = false;
};

// An entry refused on its own: nothing of it was written, and the run went on.
struct SkippedEntry {
  std::string Name;    // as stored
  std::string Reason;  // "unsafe stored name", "a link stands in the destination: ...", or
                       // the damage found
};

struct ExtractionResult {
  bool Cancelled = false;
  std::vector<SkippedEntry> Skipped;
  std::vector<SkippedEntry> Damaged;  // with GoOnAfterDamage
  std::string RunFile;       // last entry marked to run
  std::string MessageFile;   // last entry named "12MSGevt.txt" (any case)
  std::string ExtractedDir;  // the folder written into, ending in a backslash
};

// package: the whole package file, unlocked as TTrailerReader::Unlock gives it; dest: the
// destination folder (a backslash is added if missing).
ExtractionResult ExtractAll(TStream& package, const TUnlockedPackage& unlocked,
                            const std::string& dest, ExtractionObserver& observer,
                            const ExtractionOptions& options = {});

}  // namespace sdf
