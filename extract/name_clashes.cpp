/*
 * Finds paths that clash by sorting upper-cased keys, so that equal paths become neighbours and a
 * path below another follows it directly. One pass over the sorted order then fills both result
 * lists, which are indexed like the input.
 */
#include "extract/name_clashes.h"

#include <algorithm>
#include <numeric>

#include "os/text_1252.h"

namespace sdf {

TNameClashes FindNameClashes(const std::vector<std::string>& paths) {
  const std::size_t count = paths.size();
  TNameClashes clashes{std::vector<std::size_t>(count, TNameClashes::None),
                       std::vector<std::size_t>(count, TNameClashes::None)};
  // The separator sorts below every byte a safe name holds, so that whatever lies below a
  // path follows it directly in sorted order.
  std::vector<std::string> keys(count);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < count; ++i) {
    if (paths[i].empty()) continue;
    keys[i] = os::UpperCase1252(paths[i]);
    std::replace(keys[i].begin(), keys[i].end(), '\\', '\x01');
    order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Equal keys fall back to package order, which makes NextSame point to a later entry.
    return keys[a] != keys[b] ? keys[a] < keys[b] : a < b;
  });
  for (std::size_t at = 0; at < order.size();) {
    std::size_t end = at + 1;
    while (end < order.size() && keys[order[end]] == keys[order[at]]) {
      clashes.NextSame[order[end - 1]] = order[end];
      ++end;
    }
    if (end < order.size()) {
      const std::string& key = keys[order[at]];
      const std::string& next = keys[order[end]];
      // For "a\b", "A", "a" the sorted order is 1, 2, 0: NextSame[1] is 2, and Below is 0 for both
      // 1 and 2.
      if (next.size() > key.size() && next[key.size()] == '\x01' &&
          next.compare(0, key.size(), key) == 0) {
        for (std::size_t same = at; same < end; ++same) clashes.Below[order[same]] = order[end];
      }
    }
    at = end;
  }
  return clashes;
}

}  // namespace sdf
