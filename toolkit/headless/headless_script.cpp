// The scripted input, the message loop and painting of the headless backend.
#include <stdexcept>
#include <utility>

#include "toolkit/headless/headless.h"

namespace tk {
namespace {

constexpr int kEnterKey = 13;

UserAction Make(UserAction::Kind what, ControlId target = kNoControl, std::string text = {},
                int key = 0) {
  UserAction action;
  action.What = what;
  action.Target = target;
  action.Text = std::move(text);
  action.Key = key;
  return action;
}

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

bool TakesFocusOnPress(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::Edit || kind == ControlKind::RichText;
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
UserAction PressEnter() { return Make(UserAction::Kind::PressEnter); }
UserAction Tab() { return Make(UserAction::Kind::Tab); }
UserAction ShiftTab() { return Make(UserAction::Kind::ShiftTab); }
UserAction ClickLink(ControlId richText, std::string url) {
  return Make(UserAction::Kind::ClickLink, richText, std::move(url));
}
UserAction CloseWindow(ControlId window) { return Make(UserAction::Kind::CloseWindow, window); }
}  // namespace user

void HeadlessToolkit::Queue(UserAction action) { When(nullptr, std::move(action)); }

void HeadlessToolkit::When(std::function<bool()> condition, UserAction action) {
  // A script that names the wrong control fails here, not silently inside the program's code.
  auto require = [&](ControlKind kind, const char* what) {
    if (At(action.Target).State.Options.Kind != kind)
      throw std::invalid_argument(std::string("scripted action needs ") + what);
  };
  switch (action.What) {
    case UserAction::Kind::Type: require(ControlKind::Edit, "an edit"); break;
    case UserAction::Kind::ClickLink: require(ControlKind::RichText, "a rich-text view"); break;
    case UserAction::Kind::CloseWindow: require(ControlKind::Window, "a window"); break;
    case UserAction::Kind::Click:
    case UserAction::Kind::KeyUp: At(action.Target); break;
    default: break;
  }
  steps_.push_back(Step{std::move(condition), std::move(action)});
}

std::size_t HeadlessToolkit::PendingSteps() const { return steps_.size(); }

bool HeadlessToolkit::EveryAncestor(ControlId id, bool (*test)(const ControlState&)) const {
  for (; id != kNoControl; id = State(id).Options.Parent)
    if (!test(State(id))) return false;
  return true;
}

bool HeadlessToolkit::TakesInput(ControlId id) const {
  return EveryAncestor(
      id, [](const ControlState& s) { return s.Visible && s.Enabled && !s.Destroyed; });
}

bool HeadlessToolkit::ClosePending() const {
  for (const Control& control : controls_)
    if (control.State.CloseRequested && !control.State.Destroyed) return true;
  return false;
}

void HeadlessToolkit::PostClose(ControlId window) {
  ControlState& state = WindowAt(window).State;
  if (!state.Destroyed) state.CloseRequested = true;
}

bool HeadlessToolkit::RunStep() {
  if (steps_.empty() || ClosePending()) return false;
  if (steps_.front().Condition && !steps_.front().Condition()) return false;
  // Taken off the queue first: the action's handler may run the next step itself.
  const UserAction action = std::move(steps_.front().Action);
  steps_.pop_front();
  Perform(action);
  return true;
}

void HeadlessToolkit::Perform(const UserAction& action) {
  const ControlId target = action.Target;
  switch (action.What) {
    case UserAction::Kind::Type:
      if (!TakesInput(target)) return;
      focus_ = target;
      At(target).State.Text = action.Text;
      return;
    case UserAction::Kind::Click: {
      if (!TakesInput(target)) return;
      Control& control = At(target);
      if (TakesFocusOnPress(control.State.Options.Kind)) focus_ = target;
      if (control.On.Click) control.On.Click();
      return;
    }
    case UserAction::Kind::KeyUp: KeyUpOn(target, action.Key); return;
    case UserAction::Kind::PressEnter:
      if (focus_ != kNoControl) KeyUpOn(focus_, kEnterKey);
      return;
    case UserAction::Kind::Tab: MoveFocus(true); return;
    case UserAction::Kind::ShiftTab: MoveFocus(false); return;
    case UserAction::Kind::ClickLink: {
      if (!TakesInput(target)) return;
      focus_ = target;
      Control& control = At(target);
      if (control.On.Link) control.On.Link(action.Text);
      return;
    }
    case UserAction::Kind::CloseWindow: PostClose(target); return;
  }
}

void HeadlessToolkit::KeyUpOn(ControlId id, int key) {
  if (!TakesInput(id)) return;
  Control& control = At(id);
  if (control.On.KeyUp) control.On.KeyUp(key);
}

void HeadlessToolkit::MoveFocus(bool forward) {
  const auto count = static_cast<ControlId>(controls_.size());
  ControlId at = focus_ != kNoControl ? focus_ : (forward ? 0 : count + 1);
  for (ControlId tried = 0; tried < count; ++tried) {
    at = forward ? at % count + 1 : (at + count - 2) % count + 1;
    if (State(at).Options.TabStop && TakesInput(at)) {
      focus_ = at;
      return;
    }
  }
}

void HeadlessToolkit::ProcessMessages() {
  RunStep();
  PaintPendingIn(kNoControl);
}

void HeadlessToolkit::RunLoop(ControlId window) {
  ControlState& state = WindowAt(window).State;
  if (state.Destroyed) return;
  state.Shown = true;
  PaintPendingIn(window);
  while (RunStep()) PaintPendingIn(window);
  if (!state.CloseRequested) return;
  state.Destroyed = true;
  events_.emplace_back(WindowDestroyed{window});
  if (const Handlers& on = At(window).On; on.Destroy) on.Destroy();
}

void HeadlessToolkit::ProcessPaint(ControlId id) { PaintPendingIn(id); }

void HeadlessToolkit::Repaint(ControlId paintBox) { Paint(paintBox); }

void HeadlessToolkit::PaintPendingIn(ControlId root) {
  auto onScreen = [](const ControlState& s) {
    return s.Visible && !s.Destroyed && !s.Minimized && (s.Options.Parent != kNoControl || s.Shown);
  };
  for (ControlId id = 1; id <= static_cast<ControlId>(controls_.size()); ++id) {
    if (!State(id).PaintPending || !EveryAncestor(id, onScreen)) continue;
    ControlId up = id;
    while (up != kNoControl && up != root) up = State(up).Options.Parent;
    if (up == root) Paint(id);
  }
}

void HeadlessToolkit::Paint(ControlId id) {
  Control& control = At(id);
  control.State.PaintPending = false;
  if (!control.On.Paint) return;
  std::vector<DrawCall> calls;
  RecordingCanvas canvas(control.State.Options.Bounds.Width, control.State.Options.Bounds.Height,
                         calls);
  control.On.Paint(canvas);
  control.State.Paints.push_back(std::move(calls));
}

}  // namespace tk
