// Shared by the backends' FileOpen: an open mode of the table in os/file.h, split into its
// access (0 read, 1 write, 2 both) and its sharing (0 compat, 1 exclusive, 2 deny write,
// 3 deny read, 4 deny none).
#pragma once

#include <cstdint>

namespace os {

// False for bits outside the table.
bool SplitOpenMode(std::uint16_t mode, unsigned& access, unsigned& share);

}  // namespace os
