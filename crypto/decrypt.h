// The two decryption routines the extraction run drives: a stored file's contents and a
// name block, each with a zero IV. Both set progressTotal to the source size first.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/aes.h"
#include "streams/stream.h"

namespace sdf {

// Decrypts the whole source into dest and rewinds dest. Any failure gives false; dest then
// holds what was written before it.
bool DecryptFileStream(TStream& source, TStream& dest, const AesKey256& key,
                       std::int32_t& progressTotal, const AesProgressProc& progress);

// Decrypts the whole source (a name block) into out, every byte kept. Failures raise EAESError.
void DecryptToString(TStream& source, const AesKey256& key, std::string& out,
                     std::int32_t& progressTotal, const AesProgressProc& progress);

}  // namespace sdf
