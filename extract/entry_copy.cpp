#include "extract/entry_copy.h"

#include <algorithm>

#include "os/error.h"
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
    throw EFailure(FailureKind::Io, "cannot write the whole file");
  }
  throw PackageDamage("contents shorter than their size");
}

void RaiseNamed(const EFailure& failure, const std::string& outPath, const THandleStream& out) {
  if (failure.Kind() != FailureKind::Io) throw failure;
  const int code = out.LastError();
  if (os::IsDiskFull(code)) {
    throw EFailure(FailureKind::DiskFull, "disk full writing " + outPath, code);
  }
  const std::string reason =
      code != 0 ? os::ErrorText(code) : "the file took fewer bytes than given";
  throw EFailure(FailureKind::Io, "cannot write " + outPath + ": " + reason, code);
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
  // The same fault the streamed path reports, whichever way the entry went.
  try {
    inflater.SetPosition(0);
    CopyExactly(inflater, out, header.UnpackedSize);
    if (!inflater.EndsHere()) {
      throw PackageDamage("compressed contents do not end at their stated size");
    }
  } catch (const EDecompressionError&) {
    throw PackageDamage("compressed contents damaged");
  }
}

}  // namespace sdf
