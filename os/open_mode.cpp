/*
 * Takes a mode apart with masks: 0x42 gives access 2, share 4.
 */
#include "os/internal/open_mode.h"

namespace os {

bool SplitOpenMode(std::uint16_t mode, unsigned& access, unsigned& share) {
  access = mode & 0x3;
  share = (mode >> 4) & 0xF;
  return (mode & ~0xF3u) == 0 && access <= 2 && share <= 4;
}

}  // namespace os
