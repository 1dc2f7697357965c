// Secrets are cleared when their use ends: the decoded password, the key and its schedule, the
// tools' password texts. The clearing is made of volatile writes, which the optimiser keeps.
#pragma once

#include <cstddef>
#include <string>

namespace sdf {

void WipeBytes(void* data, std::size_t size);

// Clears every byte of the text's buffer, then empties it. A text that had to grow may have
// left an earlier buffer behind: reserve before filling a secret where the size is known.
void WipeText(std::string& text);

// Clears a text when the scope ends, however it ends.
class TWipeOnExit {
 public:
  explicit TWipeOnExit(std::string& text) : text_(text) {}
  ~TWipeOnExit() { WipeText(text_); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

 private:
  std::string& text_;
};

}  // namespace sdf
