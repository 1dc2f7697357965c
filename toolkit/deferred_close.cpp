#include "toolkit/deferred_close.h"

#include <utility>

namespace tk {

ControlId DeferredClose::Due() {
  // A modal window's close is due back in its own loop, which ends only with it.
  const bool due = depth_ == 0 || (deferred_ == nested_.Window && depth_ <= nested_.Base);
  return inLoop_ && due ? std::exchange(deferred_, kNoControl) : kNoControl;
}

ControlId DeferredClose::EnterLoop() {
  inLoop_ = true;
  return Due();
}

ControlId DeferredClose::End() {
  if (depth_ > 0) --depth_;
  return Due();
}

bool DeferredClose::Close(ControlId window) {
  // Depth 1 in the loop: the dispatch that carries this close, and nothing below it.
  if (inLoop_ && depth_ <= 1) return true;
  if (inLoop_ && window == nested_.Window && depth_ <= nested_.Base + 1) return true;
  deferred_ = window;
  return false;
}

}  // namespace tk
