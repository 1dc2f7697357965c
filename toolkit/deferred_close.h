// When a window's close takes effect. Dispatches of input nest: a handler that runs long lets
// the window handle what is pending meanwhile (ProcessMessages), as a run showing its progress
// does. A window closed from such a nested dispatch would be pulled away from the handler still
// running in it, so that close waits until the outermost dispatch has returned; a close outside
// any nesting takes effect at once.
#pragma once

#include "toolkit/toolkit.h"

namespace tk {

class DeferredClose {
 public:
  void BeginDispatch() { ++depth_; }
  // A dispatch has ended: the window whose close is due now, or kNoControl.
  [[nodiscard]] ControlId EndDispatch();
  // A close of the window arrives: true when it takes effect now, false when it waits for the
  // outermost dispatch to end.
  [[nodiscard]] bool Close(ControlId window);
  bool Waiting() const { return deferred_ != kNoControl; }

 private:
  int depth_ = 0;  // dispatches under way
  ControlId deferred_ = kNoControl;
};

}  // namespace tk
