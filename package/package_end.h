// Where the package inside a file ends: the one answer every reader of the package counts
// back from.
//
// Unsigned files end their package at the end of the file. A signed file (see pe_image.h)
// ends it at its certificate table; signing tools pad the file with up to 7 zero bytes in
// front of the table, and both magics end in a zero byte, so zeros are not stripped: for
// k = 0 to 7 the package ends k bytes before the table when the 4 bytes ending there are a
// magic and the k bytes after them are zero, the first k that fits. When none fits the package
// ends at the table (and holds no magic there).
#pragma once

#include <cstdint>

#include "streams/stream.h"

namespace sdf {

// -1 for a stream that cannot tell its size. Leaves the stream anywhere.
std::int32_t PackageEnd(TStream& file);

}  // namespace sdf
