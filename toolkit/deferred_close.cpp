#include "toolkit/deferred_close.h"

#include <utility>

namespace tk {

ControlId DeferredClose::EndDispatch() {
  if (depth_ > 0) --depth_;
  return depth_ == 0 ? std::exchange(deferred_, kNoControl) : kNoControl;
}

bool DeferredClose::Close(ControlId window) {
  if (depth_ <= 1) return true;
  deferred_ = window;
  return false;
}

}  // namespace tk
