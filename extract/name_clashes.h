// The package's own output conflicts, the one rule of sdfx and the page: two entries that land
// on one file (compared without case, as Windows compares names), and a file whose path is a
// folder that another entry needs. Time and memory grow with the total length of the paths
// (one sorted pass over whole paths), whatever their depth.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sdf {

struct TNameClashes {
  static constexpr std::size_t None = static_cast<std::size_t>(-1);
  // Per path: the next later path that is the same file, or None.
  std::vector<std::size_t> NextSame;
  // Per path: a path that lies below it (so it must be a folder), or None.
  std::vector<std::size_t> Below;
};

// paths: output paths relative to the destination, '\' between folders, in package order; an
// empty one (an entry left out) takes part in nothing.
TNameClashes FindNameClashes(const std::vector<std::string>& paths);

}  // namespace sdf
