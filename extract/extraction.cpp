#include "extract/extraction.h"

#include "extract/extraction_run.h"

namespace sdf {

ExtractionResult ExtractAll(TStream& package, std::int32_t noticeTail,
                            const std::string& decodedPassword, const std::string& dest,
                            ExtractionObserver& observer, const ExtractionOptions& options) {
  return ExtractAll(package, noticeTail, MakeAesKey(decodedPassword), dest, observer, options);
}

ExtractionResult ExtractAll(TStream& package, std::int32_t noticeTail, const AesKey256& key,
                            const std::string& dest, ExtractionObserver& observer,
                            const ExtractionOptions& options) {
  TExtractionRun run(package, noticeTail, key, dest, observer, options);
  return run.Walk();
}

}  // namespace sdf
