// Private to the engine: an entry's bytes moved into its file with the observer told. The
// format's own rules for those bytes are package/body.h's.
#pragma once

#include <string>

#include "crypto/aes.h"
#include "extract/observer.h"
#include "package/failure.h"
#include "package/records.h"
#include "streams/stream.h"

namespace sdf {

// The program's way, from the decrypted contents (plain, at their start): WriteEntryContents,
// with DecompressProgress once per fetched chunk of compressed input. An entry of no bytes is
// not looked at.
void WriteDecryptedContents(TStream& plain, const SdfEntryHeader& header, TStream& out,
                            ExtractionObserver& observer);

// Streamed from the package (at the entry's contents): DecodeEntryContents, with
// DecryptProgress from 0 to StoredSize and, for a packed entry, DecompressProgress from 0, after
// each chunk written.
void StreamEntryContents(TStream& package, const SdfEntryHeader& header, const AesKey256& key,
                         TStream& out, ExtractionObserver& observer);

}  // namespace sdf
