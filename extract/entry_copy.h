// Private to the engine: the steps that move an entry's bytes, each making sure that every
// byte arrived.
#pragma once

#include <cstdint>
#include <string>

#include "extract/extraction.h"
#include "package/records.h"
#include "streams/stream.h"

namespace sdf {

// count bytes from source (at its position) to out. Raises EFailure: Io when
// out took fewer bytes than the source gave, Damaged when the source ran dry first.
void CopyExactly(TStream& source, TStream& out, std::int32_t count);

// The entry's file from its decrypted contents (plain, at its start): UnpackedSize bytes,
// inflated when the entry is packed, with DecompressProgress once per fetched input chunk.
// Inflation reads at most PackedSize bytes and must end, its checksum good, right after
// UnpackedSize bytes (Damaged otherwise).
// A write that failed in a copy (an Io failure without a name) raised again naming outPath:
// DiskFull ("disk full writing ...") when out's system code says so, Io with the system's reason
// otherwise. Any other failure passes unchanged.
[[noreturn]] void RaiseNamed(const EFailure& failure, const std::string& outPath,
                             const THandleStream& out);

void WriteDecryptedContents(TStream& plain, const SdfEntryHeader& header, TStream& out,
                            ExtractionObserver& observer);

}  // namespace sdf
