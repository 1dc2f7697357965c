#include "toolkit/deferred_close.h"

#include <utility>

namespace tk {

ControlId DeferredClose::Due() {
  return inLoop_ && depth_ == 0 ? std::exchange(deferred_, kNoControl) : kNoControl;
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
  deferred_ = window;
  return false;
}

}  // namespace tk
