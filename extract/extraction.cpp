#include "extract/extraction.h"

#include "extract/extraction_run.h"

namespace sdf {

ExtractionResult ExtractAll(TStream& package, const TUnlockedPackage& unlocked,
                            const std::string& dest, ExtractionObserver& observer,
                            const ExtractionOptions& options) {
  TExtractionRun run(package, unlocked, dest, observer, options);
  return run.Walk();
}

}  // namespace sdf
