// The scripted input, the message loop and painting of the headless backend.
#include <stdexcept>
#include <utility>

#include "toolkit/headless/headless.h"

namespace tk {
namespace {

// Sets only the fields most actions share; Select and Drop add their Rows and Paths to the result
// themselves.
UserAction Make(UserAction::Kind what, ControlId target = kNoControl, std::string text = {},
                int key = 0, HeldModifiers held = {}) {
  UserAction action;
  action.What = what;
  action.Target = target;
  action.Text = std::move(text);
  action.Key = key;
  action.Held = held;
  return action;
}

// Writes into the caller's vector, which must outlive the canvas. Draw records the bitmap's own
// size as the target, DrawStretched the rectangle it was given.
class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(int width, int height, std::vector<DrawCall>& calls)
      : width_(width), height_(height), calls_(calls) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int Scaled(int length) const override { return length; }  // the layout's own pixels
  void Draw(const Bitmap& bitmap, int left, int top) override {
    calls_.push_back(DrawCall{false, Rect{left, top, bitmap.Width(), bitmap.Height()}});
  }
  void DrawStretched(const Bitmap&, const Rect& target) override {
    calls_.push_back(DrawCall{true, target});
  }

 private:
  int width_, height_;
  std::vector<DrawCall>& calls_;
};

// A click on a control of another kind still runs its Click handler but leaves the focus, and the
// key presses held for it, where they were.
bool TakesFocusOnPress(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::Edit || kind == ControlKind::RichText ||
         kind == ControlKind::CheckBox || kind == ControlKind::List;
}



}  // namespace

namespace user {
UserAction Type(ControlId edit, std::string text) {
  return Make(UserAction::Kind::Type, edit, std::move(text));
}
UserAction Click(ControlId control) { return Make(UserAction::Kind::Click, control); }
UserAction KeyUp(ControlId control, int key) {
  return Make(UserAction::Kind::KeyUp, control, {}, key);
}
UserAction PressKey(int key, HeldModifiers held) {
  return Make(UserAction::Kind::PressKey, kNoControl, {}, key, held);
}
UserAction PressEnter() { return PressKey(key::Return); }
UserAction ReleaseKey(int key) { return Make(UserAction::Kind::ReleaseKey, kNoControl, {}, key); }
UserAction Tab() { return PressKey(key::Tab); }
UserAction ShiftTab() { return PressKey(key::Tab, HeldModifiers{true, false, false}); }
UserAction ClickLink(ControlId richText, std::string url) {
  return Make(UserAction::Kind::ClickLink, richText, std::move(url));
}
UserAction CloseWindow(ControlId window) { return Make(UserAction::Kind::CloseWindow, window); }
UserAction Select(ControlId list, std::vector<int> rows) {
  UserAction action = Make(UserAction::Kind::Select, list);
  action.Rows = std::move(rows);
  return action;
}
UserAction Drop(ControlId window, std::vector<std::string> paths) {
  UserAction action = Make(UserAction::Kind::Drop, window);
  action.Paths = std::move(paths);
  return action;
}
UserAction PostedClose(ControlId window) { return Make(UserAction::Kind::PostClose, window); }
}  // namespace user

// The null condition becomes an empty function, which RunStep and PostedStepReady take as ready at
// once.
void HeadlessToolkit::Queue(UserAction action) { When(nullptr, std::move(action)); }

// The target must exist when the step is queued, but whether it takes input is decided only when
// the step runs. A rejected action throws before the push, so the script stays as it was.
void HeadlessToolkit::When(std::function<bool()> condition, UserAction action) {
  // A script that names the wrong control fails here, not silently inside the program's code.
  auto require = [&](ControlKind kind, const char* what) {
    if (At(action.Target).Options.Kind != kind)
      throw std::invalid_argument(std::string("scripted action needs ") + what);
  };
  switch (action.What) {
    case UserAction::Kind::Type: require(ControlKind::Edit, "an edit"); break;
    case UserAction::Kind::ClickLink: require(ControlKind::RichText, "a rich-text view"); break;
    case UserAction::Kind::Select: require(ControlKind::List, "a list"); break;
    case UserAction::Kind::Drop: require(ControlKind::Window, "a window"); break;
    case UserAction::Kind::CloseWindow:
    case UserAction::Kind::PostClose: require(ControlKind::Window, "a window"); break;
    case UserAction::Kind::Click:
    // Called only for its throw on an unknown id. PressKey and ReleaseKey name no target, since
    // they go to whatever has the focus when they run.
    case UserAction::Kind::KeyUp: At(action.Target); break;
    default: break;
  }
  steps_.push_back(Step{std::move(condition), std::move(action)});
}

std::size_t HeadlessToolkit::PendingSteps() const { return steps_.size(); }

// Looks at every window, so a close waiting on one holds back input to the others too. A destroyed
// window no longer counts, and the script can go on after a modal window has gone.
bool HeadlessToolkit::ClosePending() const {
  for (const ControlState& control : tree_)
    if (control.CloseRequested && !control.Destroyed) return true;
  return false;
}

// Only notes the close; the next RunStep or a modal loop carries it out. CloseRequested is set
// already here, so no input step gets in between.
void HeadlessToolkit::PostClose(ControlId window) {
  ControlState& state = WindowAt(window);
  if (state.Destroyed) return;
  state.CloseRequested = true;
  postedClose_ = window;
}

bool HeadlessToolkit::RunStep() {
  // Must come before the ClosePending test: PostClose has already set CloseRequested, so that test
  // would return false and the posted close would never be carried out.
  if (postedClose_ != kNoControl) {  // posted, so it comes before any input
    Dispatch(nullptr);
    return true;
  }
  if (steps_.empty() || ClosePending()) return false;
  // A condition that does not hold leaves its step at the head, to be asked again on a later call,
  // so it may be evaluated many times for one step.
  if (steps_.front().Condition && !steps_.front().Condition()) return false;
  // Taken off the queue first: the action's handler may run the next step itself.
  const UserAction action = std::move(steps_.front().Action);
  steps_.pop_front();
  Dispatch(&action);
  return true;
}

void HeadlessToolkit::Dispatch(const UserAction* action) {
  closes_.Begin();
  // A handler that throws must still be counted out, or the nesting would look one level too deep
  // to every later close.
  try {
    // The exchange empties the slot before the close runs, so steps run from the Destroy handler
    // do not meet the same close again.
    if (action) Perform(*action);
    else CloseNow(std::exchange(postedClose_, kNoControl));
  } catch (...) {
    (void)closes_.End();
    throw;
  }
  EndNesting();
}

void HeadlessToolkit::EndNesting() {
  if (const ControlId due = closes_.End(); due != kNoControl) Destroy(due);
}

// Looks only at the head of the script: a posted close queued behind an input step waits for that
// step, even while a box is open.
bool HeadlessToolkit::PostedStepReady() const {
  if (steps_.empty() || steps_.front().Action.What != UserAction::Kind::PostClose) return false;
  return !steps_.front().Condition || steps_.front().Condition();
}

void HeadlessToolkit::RunModalLoop() {
  // The system's loop hands posted messages straight to the window, past our Dispatch: only
  // counting the loop itself keeps a close there from taking effect under the box's caller.
  closes_.Begin();
  // A scripted close takes two passes: the first moves it from the script to postedClose_, the
  // second carries it out. For example, when a Click handler opens a box and the close arrives
  // there, Dispatch and this loop are both counted, so the window outlives the box and is
  // destroyed only when Dispatch ends.
  for (;;) {
    if (postedClose_ != kNoControl) {
      CloseNow(std::exchange(postedClose_, kNoControl));
    } else if (PostedStepReady()) {
      // Copied out first, because pop_front destroys the step that holds it.
      const ControlId window = steps_.front().Action.Target;
      steps_.pop_front();
      PostClose(window);
    } else {
      break;
    }
  }
  EndNesting();
}

void HeadlessToolkit::Perform(const UserAction& action) {
  const ControlId target = action.Target;
  switch (action.What) {
    case UserAction::Kind::Type:
      // A target that is hidden or disabled by now drops the input without an error, and the step
      // is used up all the same.
      if (!tree_.TakesInput(target)) return;
      MoveFocus(target);
      // Written straight into the state, so TextHistory keeps only what the program set, not what
      // was typed.
      At(target).Text = action.Text;
      return;
    case UserAction::Kind::Click: {
      if (!tree_.TakesInput(target)) return;
      ControlState& control = At(target);
      if (TakesFocusOnPress(control.Options.Kind)) MoveFocus(target);
      if (control.Options.Kind == ControlKind::CheckBox) Press(control);
      else if (control.On.Click) control.On.Click();
      return;
    }
    case UserAction::Kind::KeyUp: Keystroke(target, action.Key); return;
    case UserAction::Kind::PressKey: {
      // Looks for the access key in the focused control's window, or in the main window when
      // nothing has the focus. A letter without a match ends here and never becomes a keystroke.
      if (action.Held.Alt) {
        if (const ControlId to = tree_.AccessKeyTarget(tree_.RootOf(focus_ ? focus_ : tree_.MainWindow()), action.Key))
          Reach(At(to));
        return;
      }
      const ControlState* focused = tree_.Find(focus_);
      // In an edit, Right stays a keystroke for the caret while Down moves the focus forward; on a
      // button both move it. With nothing focused the arrows move nothing, but Tab still does.
      const FocusMove move =
          FocusMoveFor(action.Key, action.Held, focused ? &focused->Options.Kind : nullptr);
      // A key that asks for a focus move raises no KeyUp, even when Tab finds no stop to move to.
      if (move != FocusMove::None) Tab(move == FocusMove::Forward);
      else if (focus_ != kNoControl) Keystroke(focus_, action.Key);
      return;
    }
    case UserAction::Kind::ReleaseKey:
      // The press went elsewhere: the rule lets this release through to no handler.
      if (focus_ != kNoControl && tree_.TakesInput(focus_) && keys_.Release(focus_, action.Key))
        if (const Handlers& on = At(focus_).On; on.KeyUp) on.KeyUp(action.Key);
      return;
    case UserAction::Kind::ClickLink: {
      if (!tree_.TakesInput(target)) return;
      MoveFocus(target);
      ControlState& control = At(target);
      if (control.On.Link) control.On.Link(action.Text);
      return;
    }
    case UserAction::Kind::CloseWindow: CloseNow(target); return;
    case UserAction::Kind::Select: {
      if (!tree_.TakesInput(target)) return;
      MoveFocus(target);
      ControlState& list = At(target);
      list.Selected.clear();
      // Rows are checked against the list as it is now, and keep their order and duplicates: with
      // three rows, a step asking for 2, 5, 0 selects 2 and 0.
      for (int row : action.Rows)
        if (row >= 0 && row < static_cast<int>(list.Rows.size())) list.Selected.push_back(row);
      return;
    }
    case UserAction::Kind::Drop: {
      if (!tree_.TakesInput(target)) return;
      if (const auto& drop = At(target).Drop) drop(action.Paths);
      return;
    }
    // Only posts: the close itself takes effect on the next RunStep, so one such step needs two
    // ProcessMessages calls.
    case UserAction::Kind::PostClose: PostClose(target); return;
  }
}

// Focuses a control of whatever kind, where a click moves the focus only for the kinds in
// TakesFocusOnPress.
void HeadlessToolkit::Reach(ControlState& control) {
  MoveFocus(control.Id);
  const ControlKind kind = control.Options.Kind;
  if (kind == ControlKind::CheckBox) Press(control);
  else if (kind == ControlKind::Button && control.On.Click) control.On.Click();
}

// The tick changes before the handler runs, so a handler that asks Checked gets the new state.
void HeadlessToolkit::Press(ControlState& control) {
  if (control.Options.Kind == ControlKind::CheckBox) control.Checked = !control.Checked;
  if (control.On.Click) control.On.Click();
}

// CloseRequested is set even when the close has to wait, which stops further input until then. If
// Close returns false, EndNesting or RunLoop destroys the window later.
void HeadlessToolkit::CloseNow(ControlId window) {
  ControlState& state = WindowAt(window);
  if (state.Destroyed) return;
  state.CloseRequested = true;
  if (closes_.Close(window)) Destroy(window);
}

void HeadlessToolkit::Destroy(ControlId window) {
  ControlState& state = WindowAt(window);
  // Set before the handler runs, so a further close asked for there returns early and Destroy does
  // not run twice.
  state.Destroyed = true;
  events_.emplace_back(WindowDestroyed{window});
  if (state.On.Destroy) state.On.Destroy();
}

void HeadlessToolkit::Keystroke(ControlId id, int key) {
  if (!tree_.TakesInput(id)) return;
  // The system's check box takes Space as a press.
  if (ControlState& control = At(id); key == key::Space && control.Options.Kind == ControlKind::CheckBox) {
    Press(control);
    // The Click handler may have disabled or hidden the box; then the release reaches nobody.
    if (!tree_.TakesInput(id)) return;
  }
  // Press and release happen together, and the press is forgotten before the handler runs, so
  // steps nested in that handler do not find it still held.
  keys_.Press(id, key);
  if (!keys_.Release(id, key)) return;
  if (const Handlers& on = At(id).On; on.KeyUp) on.KeyUp(key);
}

void HeadlessToolkit::MoveFocus(ControlId to) {
  // Focusing the same control again must not reach FocusLost, which would forget the keys held on
  // it.
  if (to == focus_) return;
  keys_.FocusLost(focus_);
  focus_ = to;
}

void HeadlessToolkit::Activate(ControlId window) {
  // A focus in another window counts as none here, so it is not offered to FocusOnActivation as
  // this window's last one.
  const ControlId last = focus_ != kNoControl && tree_.RootOf(focus_) == window ? focus_ : kNoControl;
  MoveFocus(tree_.FocusOnActivation(window, last));
}

void HeadlessToolkit::Tab(bool forward) {
  const ControlId window = focus_ != kNoControl ? tree_.RootOf(focus_) : tree_.MainWindow();
  if (const ControlId next = tree_.NextTabStop(window, focus_, forward); next != kNoControl)
    MoveFocus(next);
}

// Runs at most one step, then paints in all windows, even if the script was empty or stalled.
void HeadlessToolkit::ProcessMessages() {
  RunStep();
  PaintPendingIn(kNoControl);
}

void HeadlessToolkit::RunLoop(ControlId window) {
  ControlState& state = WindowAt(window);
  if (state.Destroyed) return;
  // Must precede the painting: PaintPendingIn skips everything in a top window not yet shown.
  state.Shown = true;
  Activate(window);
  PaintPendingIn(window);
  if (closes_.InLoop()) {  // a modal window's, run from a handler of the outer loop's
    // What EnterNested returns belongs to the outer loop and must be handed back to LeaveNested
    // when this one ends.
    const DeferredClose::Nested outer = closes_.EnterNested(window);
    while (!state.Destroyed && RunStep()) PaintPendingIn(window);
    closes_.LeaveNested(outer);
    return;
  }
  // Carries out a close asked for before the loop began; once this window is destroyed, the loop
  // below runs no step.
  if (const ControlId due = closes_.EnterLoop(); due != kNoControl) Destroy(due);
  while (!state.Destroyed && RunStep()) PaintPendingIn(window);
  closes_.LeaveLoop();
}

void HeadlessToolkit::ProcessPaint(ControlId id) { PaintPendingIn(id); }

// Paints at once, whether or not a paint is pending or the control is on screen.
void HeadlessToolkit::Repaint(ControlId paintBox) { Paint(paintBox); }

void HeadlessToolkit::PaintPendingIn(ControlId root) {
  auto onScreen = [this](ControlId id) {
    for (const ControlState* s = tree_.Find(id); s; s = tree_.Find(s->Options.Parent)) {
      if (!s->Visible || s->Destroyed || s->Minimized) return false;
      if (s->Options.Parent == kNoControl && !s->Shown) return false;
    }
    return true;
  };
  // By id: a paint handler may create controls, which moves the tree's iterators.
  for (ControlId id = 1; id <= tree_.Count(); ++id) {
    // A control off screen keeps its pending mark and is painted by a later call, once it can be
    // seen.
    if (!At(id).PaintPending || !onScreen(id)) continue;
    // Climbs from the control to the root asked for. With kNoControl as root the climb ends there
    // for every control, so all match.
    ControlId up = id;
    while (up != kNoControl && up != root) up = At(up).Options.Parent;
    if (up == root) Paint(id);
  }
}

void HeadlessToolkit::Paint(ControlId id) {
  ControlState& control = At(id);
  // Cleared before the handler, so an invalidation made while painting stays pending for another
  // paint.
  control.PaintPending = false;
  if (!control.On.Paint) return;
  std::vector<DrawCall> calls;
  RecordingCanvas canvas(control.Options.Bounds.Width, control.Options.Bounds.Height, calls);
  control.On.Paint(canvas);
  control.Paints.push_back(std::move(calls));
}

}  // namespace tk
