// Which reparse points the platform layer takes for links. Private to os/win32.
#pragma once

namespace os {

// A reparse point whose tag carries the name-surrogate bit stands for another name: symbolic
// links, junctions and volume mount points (and WSL's links). Other kinds, such as cloud-file
// placeholders or deduplicated files, hold their data themselves and are ordinary files and
// folders. The reserved tags 0, 1 and 2 name no kind at all: the tag could not be told (Wine
// reports 2 for a Unix link to a folder), so they count as links, the safe side.
constexpr bool ReparseTagIsLink(unsigned long tag) {
  return tag <= 2 || (tag & 0x20000000ul) != 0;
}

}  // namespace os
