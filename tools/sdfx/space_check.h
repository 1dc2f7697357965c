// sdfx extract's look at the destination before it writes: extraction streams, so a deflate
// bomb in an entry is bounded by the size the entry states, and the stated sizes together must
// fit on the destination's volume.
#pragma once

#include <cstdint>
#include <string>


namespace sdf::tools {

// Raises EFailure (Io) naming both figures when needed bytes do not fit in what
// the volume of folder (a program path, or its nearest existing parent) has free; shown is the
// folder as the user gave it. A volume that cannot tell its free space passes.
void CheckFreeSpace(std::int64_t needed, const std::string& folder, const std::string& shown);

}  // namespace sdf::tools
