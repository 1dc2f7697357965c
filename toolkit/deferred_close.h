// When a window's close takes effect. Dispatches nest: a handler that runs long lets the window
// handle what is pending meanwhile (ProcessMessages), as a run showing its progress does, and a
// message box or the folder dialog runs a modal loop of its own that dispatches too. A window
// closed from any of these would be pulled away from the code still running below it, so a
// close takes effect at once only when the outermost loop dispatches it with nothing else on
// the stack; otherwise it waits until control is back in that loop. Before the loop runs (a box
// at start-up), a close waits for the loop.
#pragma once

#include <utility>

#include "toolkit/toolkit.h"

namespace tk {

class DeferredClose {
 public:
  // Around the outermost loop: a close deferred before it is due once it starts.
  [[nodiscard]] ControlId EnterLoop();
  void LeaveLoop() { inLoop_ = false; }
  // Around a loop run while the outermost one runs: a modal window's, from a handler below. A
  // close of its own window that it dispatches with nothing else on the stack takes effect
  // then, so that the loop can end; every other close waits as before.
  struct Nested {
    ControlId Window = kNoControl;
    int Base = 0;
  };
  bool InLoop() const { return inLoop_; }
  [[nodiscard]] Nested EnterNested(ControlId window) { return std::exchange(nested_, {window, depth_}); }
  void LeaveNested(Nested outer) { nested_ = outer; }
  ControlId NestedWindow() const { return nested_.Window; }
  // Around each dispatch, each ProcessMessages and each modal loop of a box or dialog. End
  // gives the window whose close is due now (control is back in the outermost loop), or
  // kNoControl.
  void Begin() { ++depth_; }
  [[nodiscard]] ControlId End();
  // A close of the window arrives: true when it takes effect now, false when it waits.
  [[nodiscard]] bool Close(ControlId window);
  bool Waiting() const { return deferred_ != kNoControl; }

 private:
  ControlId Due();

  bool inLoop_ = false;
  int depth_ = 0;  // dispatches and modal loops under way
  ControlId deferred_ = kNoControl;
  Nested nested_;
};

}  // namespace tk
