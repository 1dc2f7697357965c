/*
 * Sets up a body reader from the unlocked package's BodySizePosition, then a run that uses it with
 * the key, and returns what the run's Walk gives.
 */
#include "extract/extraction.h"

#include "extract/extraction_run.h"

namespace sdf {

ExtractionResult ExtractAll(TStream& package, const TUnlockedPackage& unlocked,
                            const std::string& dest, ExtractionObserver& observer,
                            const ExtractionOptions& options) {
  TBodyReader body(package, unlocked.BodySizePosition);
  TExtractionRun run(package, body, unlocked.Key, dest, observer, options);
  return run.Walk();
}

}  // namespace sdf
