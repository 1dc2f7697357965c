#include "extract/entry_copy.h"

#include <algorithm>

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
  const std::int64_t percent = std::min<std::int64_t>(100, inflated * 100 / progress.UnpackedSize);
  progress.Observer->DecompressProgress(static_cast<int>(percent));
}

}  // namespace

void CopyExactly(TStream& source, TStream& out, std::int32_t count) {
  if (count <= 0) return;  // CopyBytesFrom would take 0 as "everything"
  const std::int32_t start = source.Position();
  const std::int32_t written = out.CopyBytesFrom(source, count);
  if (written >= count) return;
  if (source.Position() - start > written) {
    throw EExtractionError(ExtractionFault::ShortWrite, "cannot write the whole file");
  }
  throw EExtractionError(ExtractionFault::Damaged, "contents shorter than their size");
}

void WriteDecryptedContents(TStream& plain, const SdfEntryHeader& header, TStream& out,
                            ExtractionObserver& observer) {
  if (header.UnpackedSize <= 0) return;
  if (!IsPacked(header)) {
    CopyExactly(plain, out, header.UnpackedSize);
    return;
  }
  InflateProgress progress{&observer, header.UnpackedSize};
  TLimitedStream zlibData(plain, header.PackedSize);
  TDecompressionStream inflater(zlibData);
  inflater.ProgressEvent = {&OnInflateProgress, &progress};
  inflater.SetPosition(0);
  CopyExactly(inflater, out, header.UnpackedSize);
  if (!inflater.EndsHere()) {
    throw EExtractionError(ExtractionFault::Damaged,
                           "compressed contents do not end at their stated size");
  }
}

}  // namespace sdf
