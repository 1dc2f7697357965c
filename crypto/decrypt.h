// The two decryption routines the extraction run drives: a stored file's contents and a
// name block, each with a zero IV. Both set progressTotal to the bytes to decrypt first.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/aes.h"
#include "streams/stream.h"

namespace sdf {

// Decrypts the whole source into dest and rewinds dest; with a count, only the source's first
// count bytes (a reused file may hold more behind them). Any failure gives false; dest then
// holds what was written before it.
bool DecryptFileStream(TStream& source, TStream& dest, const AesKey256& key,
                       std::int32_t& progressTotal, const AesProgressProc& progress,
                       std::int32_t count = 0);

// Decrypts the whole source (a name block) into out, every byte kept. Failures raise EAESError.
void DecryptToString(TStream& source, const AesKey256& key, std::string& out,
                     std::int32_t& progressTotal, const AesProgressProc& progress);

}  // namespace sdf
