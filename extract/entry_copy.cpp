/*
 * Writes one entry's contents to its output and reports progress to the observer.
 * WriteDecryptedContents starts from plain bytes, StreamEntryContents from the package itself with
 * the key; each passes down a callback and a context struct on its own stack, which is valid only
 * until the call returns. RaiseNamed serves the failure side, adding the output path to a failed
 * write.
 */
#include "extract/internal/entry_copy.h"

#include <algorithm>
#include <cstdint>

#include "extract/extraction_run.h"
#include "os/error.h"
#include "package/body.h"
#include "streams/zlib_stream.h"

namespace sdf {
namespace {

struct InflateProgress {
  ExtractionObserver* Observer;
  std::int64_t UnpackedSize;
};

// Called before each fetched chunk is inflated, so the first call of an entry reads 0.
void OnInflateProgress(void* context, TStream& sender) {
  const auto& progress = *static_cast<InflateProgress*>(context);
  const std::int64_t inflated = static_cast<TDecompressionStream&>(sender).TotalOut();
  // Multiplied in 64 bits, since 30,000,000 bytes times 100 no longer fits in 32; the cap keeps a
  // stream that yields more than UnpackedSize from showing over 100.
  const std::int64_t percent = std::min<std::int64_t>(100, inflated * 100 / progress.UnpackedSize);
  progress.Observer->DecompressProgress(static_cast<int>(percent));
}

struct StreamedProgress {
  ExtractionObserver* Observer;
  const SdfEntryHeader* Header;
};

void OnStreamedProgress(void* context, std::int32_t storedDone, std::int32_t written) {
  const auto& progress = *static_cast<StreamedProgress*>(context);
  const SdfEntryHeader& header = *progress.Header;
  progress.Observer->DecryptProgress(storedDone, header.StoredSize);
  if (IsPacked(header)) {
    progress.Observer->DecompressProgress(
        static_cast<int>(static_cast<std::int64_t>(written) * 100 / header.UnpackedSize));
  }
}

}  // namespace

void WriteDecryptedContents(TStream& plain, const SdfEntryHeader& header, TStream& out,
                            ExtractionObserver& observer) {
  // Nothing to write, and no size to count a percentage against.
  if (header.UnpackedSize <= 0) return;
  InflateProgress progress{&observer, header.UnpackedSize};
  WriteEntryContents(plain, header, out, {&OnInflateProgress, &progress});
}

void StreamEntryContents(TStream& package, const SdfEntryHeader& header, const AesKey256& key,
                         TStream& out, ExtractionObserver& observer) {
  observer.DecryptProgress(0, header.StoredSize);
  if (IsPacked(header)) observer.DecompressProgress(0);
  StreamedProgress progress{&observer, &header};
  DecodeEntryContents(package, header, key, out, {&OnStreamedProgress, &progress});
  // Reached only when decoding did not throw; an entry with no stored bytes still gets its start
  // and end reports.
  observer.DecryptProgress(header.StoredSize, header.StoredSize);
}

void RaiseNamed(const EFailure& failure, const std::string& outPath, const THandleStream& out) {
  if (failure.Kind() != FailureKind::Io) throw failure;
  const int code = out.LastError();
  if (os::IsDiskFull(code)) {
    throw EFailure(FailureKind::DiskFull, "disk full writing " + outPath, code);
  }
  // A code of 0 means out recorded no system error, so there is no system text to quote.
  const std::string reason =
      code != 0 ? os::ErrorText(code) : "the file took fewer bytes than given";
  throw EFailure(FailureKind::Io, "cannot write " + outPath + ": " + reason, code);
}

}  // namespace sdf
