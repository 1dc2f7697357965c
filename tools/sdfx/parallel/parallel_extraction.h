// sdfx's run: ExtractAll, always streamed, with the contents of entries up to
// ParallelEntryLimit stored bytes read in the package's order and then decrypted, inflated and
// written by the workers. Names, folders, output files and every report to the observer stay
// on the caller's thread and in the package's order (an entry is reported once its file is
// complete, without the progress inside it), so the files written, the reports and the failure
// raised are those of ExtractAll. A larger entry is streamed on the caller's thread once the
// entries before it are reported. Failures raise as ExtractAll's do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "extract/extraction.h"
#include "tools/common/ordered_jobs.h"
#include "streams/stream.h"

namespace sdf {

constexpr std::int32_t ParallelEntryLimit = 4 * 1024 * 1024;

// options.UseTempFiles is not looked at. workers: none writes every entry on the caller's
// thread. names: the stored names of every entry in file order, as a first pass over the body
// decrypted them; the run then decrypts none again. None: each is decrypted as it comes.
ExtractionResult ExtractAllWithWorkers(TStream& package, const TUnlockedPackage& unlocked,
                                       const std::string& dest, ExtractionObserver& observer,
                                       const ExtractionOptions& options, TOrderedJobs* workers,
                                       const std::vector<std::string>* names = nullptr);

}  // namespace sdf
