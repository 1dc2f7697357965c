/*
 * Plays the part of a screen and its user in memory. Setters write to the state kept for a
 * control, where it can be read back, and calls such as boxes, dialogs, beeps and centring also
 * leave an event in a log. What a user would answer comes from queues for boxes, folders and
 * files, so an answer has to be queued before the call that uses it. Boxes and dialogs run the
 * modal loop before they log their event, and message boxes and file dialogs then activate the
 * owner's window. Time moves only as the clock members are told to move it.
 */
#include "toolkit/headless/headless.h"

#include <stdexcept>
#include <utility>

#include "toolkit/bitmap_info.h"
#include "toolkit/placement.h"

namespace tk {
namespace {

constexpr char kSystemPasswordChar = '*';

// Keeps the dimensions alone; no pixels are stored.
class HeadlessBitmap : public Bitmap {
 public:
  HeadlessBitmap(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }

 private:
  int width_, height_;
};

}  // namespace

// Masks one character per byte and leaves Text as it is: "abc" with '*' shows as "***". A mask of
// 0 shows the text itself.
std::string ControlState::Displayed() const {
  return PasswordChar != 0 ? std::string(Text.size(), PasswordChar) : Text;
}

HeadlessToolkit::HeadlessToolkit() = default;
HeadlessToolkit::~HeadlessToolkit() = default;

// The gate for operations that make sense on a window only; another kind of control throws
// invalid_argument before anything is changed.
ControlState& HeadlessToolkit::WindowAt(ControlId id) {
  ControlState& control = At(id);
  if (control.Options.Kind != ControlKind::Window)
    throw std::invalid_argument("control " + std::to_string(id) + " is no window");
  return control;
}

// Forwards to the const overload so that the check exists once. Casting the const away is sound
// because this object is not const here.
ControlState& HeadlessToolkit::KindAt(ControlId id, ControlKind kind) {
  return const_cast<ControlState&>(std::as_const(*this).KindAt(id, kind));
}

const ControlState& HeadlessToolkit::KindAt(ControlId id, ControlKind kind) const {
  const ControlState& control = At(id);
  if (control.Options.Kind != kind)
    throw std::invalid_argument("control " + std::to_string(id) + " is of another kind");
  return control;
}

const ControlState& HeadlessToolkit::State(ControlId id) const { return At(id); }
ControlId HeadlessToolkit::Focused() const { return focus_; }
const std::vector<Event>& HeadlessToolkit::Events() const { return events_; }

// Speaks of the first window created, and is false while there is none.
bool HeadlessToolkit::CloseRequested() const {
  const ControlState* window = tree_.Find(tree_.MainWindow());
  return window && window->CloseRequested;
}

// A destroyed window's node stays in the tree with its flag set, which is why this can still be
// asked afterwards.
bool HeadlessToolkit::Closed() const {
  const ControlState* window = tree_.Find(tree_.MainWindow());
  return window && window->Destroyed;
}

void HeadlessToolkit::AnswerBox(int answer) { boxAnswers_.push_back(answer); }

// Queuing nullopt stands for a cancelled dialog, the same result as an empty queue; it is useful
// for cancelling one dialog and answering a later one.
void HeadlessToolkit::AnswerFolder(std::optional<std::string> folder) {
  folderAnswers_.push_back(std::move(folder));
}

void HeadlessToolkit::AnswerFiles(std::vector<std::string> files) {
  fileAnswers_.push_back(std::move(files));
}

void HeadlessToolkit::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

void HeadlessToolkit::AdvanceClock(std::int64_t ms) { clock_ += ms; }
void HeadlessToolkit::SetClockStep(std::int64_t step) { clockStep_ = step; }

// Gives the time before the step is added: at 100 with a step of 5, two calls return 100 and 105.
// With a step set, code that polls until some time has passed gets there without AdvanceClock.
std::int64_t HeadlessToolkit::Milliseconds() {
  const std::int64_t now = clock_;
  clock_ += clockStep_;
  return now;
}

ControlId HeadlessToolkit::Create(const ControlOptions& options, Handlers handlers) {
  // Looked up before the tree changes, since Add treats an unknown parent as no parent and would
  // give the control the system colours.
  if (options.Parent != kNoControl) At(options.Parent);
  ControlState& state = tree_.Add(options, std::move(handlers));
  // Set directly, so the initial text is not in TextHistory, which holds only what SetText brings.
  state.Text = options.Text;
  // The starting mask is likewise not counted in PasswordCharCalls.
  if (options.Kind == ControlKind::Edit && options.Password)
    state.PasswordChar = kSystemPasswordChar;
  state.PaintPending = true;  // a new control paints once it is on screen
  return state.Id;
}

void HeadlessToolkit::SetText(ControlId id, const std::string& text) {
  ControlState& state = At(id);
  state.Text = text;
  // Repeats are kept too: setting the same text twice adds two entries.
  state.TextHistory.push_back(text);
}

std::string HeadlessToolkit::Text(ControlId id) const { return State(id).Text; }
void HeadlessToolkit::SetColor(ControlId id, Color background) {
  At(id).Background = background;
}
void HeadlessToolkit::SetTextColor(ControlId id, Color text) { At(id).TextColor = text; }
void HeadlessToolkit::SetShadowColor(ControlId id, Color shadow) {
  At(id).ShadowColor = shadow;
}

void HeadlessToolkit::SetGradient(ControlId id, Color top, Color bottom) {
  ControlState& state = At(id);
  state.GradientTop = top;
  state.GradientBottom = bottom;
}

void HeadlessToolkit::SetBarColor(ControlId id, Color bar) { At(id).BarColor = bar; }

void HeadlessToolkit::SetProgress(ControlId id, int position) {
  ControlState& state = At(id);
  state.Progress = position;
  // Each position is recorded as passed, with no clamping and no merging of equal ones.
  state.ProgressHistory.push_back(position);
}

void HeadlessToolkit::SetBold(ControlId id, bool bold) { At(id).Bold = bold; }

void HeadlessToolkit::SetVisible(ControlId id, bool visible) {
  ControlState& state = At(id);
  // Only the change from hidden to visible asks for a paint. Showing a visible control again adds
  // none, and hiding one leaves a pending paint pending.
  if (visible && !state.Visible) state.PaintPending = true;
  state.Visible = visible;
}

void HeadlessToolkit::SetEnabled(ControlId id, bool enabled) { At(id).Enabled = enabled; }
bool HeadlessToolkit::Enabled(ControlId id) const { return State(id).Enabled; }

void HeadlessToolkit::SetFocus(ControlId id) {
  At(id);
  MoveFocus(id);
}

void HeadlessToolkit::Invalidate(ControlId id) {
  ControlState& state = At(id);
  state.PaintPending = true;
}

void HeadlessToolkit::SetPasswordChar(ControlId id, char mask) {
  ControlState& state = At(id);
  state.PasswordChar = mask;
  // Counts calls, not changes, so setting the same mask again still raises it.
  ++state.PasswordCharCalls;
}

void HeadlessToolkit::LoadRichText(ControlId id, const std::string& rtf) {
  At(id).RichText = rtf;
}
void HeadlessToolkit::SetCaret(ControlId id, int position) { At(id).Caret = position; }

std::unique_ptr<Bitmap> HeadlessToolkit::LoadBitmap(const std::string& bytes) {
  // Must come before the parse, which refuses empty bytes: an empty picture is a 0 by 0 bitmap
  // here, while nullptr means the bytes could not be read as one.
  if (bytes.empty()) return std::make_unique<HeadlessBitmap>(0, 0);
  const std::optional<BitmapInfo> info = ParseBitmapInfo(bytes);
  if (!info) return nullptr;
  return std::make_unique<HeadlessBitmap>(info->Width, info->Height);
}

void HeadlessToolkit::CenterOnScreen(ControlId window) {
  // A reference into the stored options, so the new position replaces the one given at creation.
  // Size stays as it was.
  Rect& bounds = WindowAt(window).Options.Bounds;
  bounds.Left = CentredStart(screenWidth_, bounds.Width);
  bounds.Top = CentredStart(screenHeight_, bounds.Height);
  events_.emplace_back(WindowCentered{window, bounds.Left, bounds.Top});
}

void HeadlessToolkit::ShowMinimizedNoActivate(ControlId window) {
  ControlState& state = WindowAt(window);
  state.Shown = true;
  state.Minimized = true;
  events_.emplace_back(WindowMinimized{window});
}

int HeadlessToolkit::MessageBox(ControlId owner, const std::string& caption,
                                const std::string& text, unsigned flags) {
  if (owner != kNoControl) At(owner);
  constexpr unsigned kButtonsMask = 0xF;
  // The low four bits of the flags hold the button set; without the mask, an icon bit would hide a
  // YesNo box. With nothing queued, such a box is answered Yes and any other OK.
  int answer = (flags & kButtonsMask) == mb::YesNo ? mb::IdYes : mb::IdOk;
  // Taken before the modal loop runs, so a box raised during that loop gets the next answer, not
  // this one.
  if (!boxAnswers_.empty()) {
    answer = boxAnswers_.front();
    boxAnswers_.pop_front();
  }
  RunModalLoop();
  // Logged after the loop, so events from within it stand earlier in the log than the box itself.
  events_.emplace_back(BoxShown{owner, caption, text, flags, answer});
  // The owner may be a control inside a window, hence the step up to its root.
  if (owner != kNoControl) Activate(tree_.RootOf(owner));
  return answer;
}

void HeadlessToolkit::Beep(unsigned type) { events_.emplace_back(Beeped{type}); }

std::optional<std::string> HeadlessToolkit::BrowseFolder(ControlId owner,
                                                         const std::string& title) {
  if (owner != kNoControl) At(owner);
  // Stays empty, meaning cancelled, when nothing is queued.
  std::optional<std::string> answer;
  if (!folderAnswers_.empty()) {
    answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
  }
  RunModalLoop();
  events_.emplace_back(FolderAsked{owner, title, answer});
  return answer;
}

void HeadlessToolkit::SetColumns(ControlId list, const std::vector<ListColumn>& columns) {
  KindAt(list, ControlKind::List).Columns = columns;
}

void HeadlessToolkit::SetRows(ControlId list, const std::vector<std::vector<std::string>>& rows) {
  ControlState& state = KindAt(list, ControlKind::List);
  state.Rows = rows;
  // Selected holds row indexes, which would point at unrelated or absent rows once the list is
  // replaced.
  state.Selected.clear();
}

std::vector<int> HeadlessToolkit::SelectedRows(ControlId list) const {
  return KindAt(list, ControlKind::List).Selected;
}

void HeadlessToolkit::SetChecked(ControlId checkBox, bool checked) {
  KindAt(checkBox, ControlKind::CheckBox).Checked = checked;
}

bool HeadlessToolkit::Checked(ControlId checkBox) const {
  return KindAt(checkBox, ControlKind::CheckBox).Checked;
}

void HeadlessToolkit::AcceptDrops(ControlId window,
                                  std::function<void(const std::vector<std::string>&)> onDrop) {
  // One handler per window: a second call replaces the first.
  WindowAt(window).Drop = std::move(onDrop);
}

// Shared by the open and save dialogs, which draw on one queue in call order. An empty result,
// queued or for want of an answer, means cancelled.
std::vector<std::string> HeadlessToolkit::NextFiles() {
  if (fileAnswers_.empty()) return {};
  std::vector<std::string> answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

std::vector<std::string> HeadlessToolkit::OpenFiles(ControlId owner, const std::string& title,
                                                    const std::vector<FileType>&, bool multiple) {
  if (owner != kNoControl) At(owner);
  RunModalLoop();
  // Taken after the loop, unlike a message box's answer: a file dialog opened during the loop
  // would use up the front entry first.
  std::vector<std::string> answer = NextFiles();
  // Cut before logging, so the event shows what the caller receives. The surplus names are
  // dropped, not kept for the next dialog.
  if (!multiple && answer.size() > 1) answer.resize(1);
  events_.emplace_back(FileAsked{owner, title, false, {}, answer});
  if (owner != kNoControl) Activate(tree_.RootOf(owner));
  return answer;
}

std::optional<std::string> HeadlessToolkit::SaveFile(ControlId owner, const std::string& title,
                                                     const std::vector<FileType>&,
                                                     const std::string& suggested) {
  if (owner != kNoControl) At(owner);
  RunModalLoop();
  std::vector<std::string> answer = NextFiles();
  if (answer.size() > 1) answer.resize(1);
  events_.emplace_back(FileAsked{owner, title, true, suggested, answer});
  if (owner != kNoControl) Activate(tree_.RootOf(owner));
  // A cancelled save has already been logged by now, with an empty answer.
  if (answer.empty()) return std::nullopt;
  return answer.front();
}

void HeadlessToolkit::CopyText(ControlId owner, const std::string& text) {
  // The owner is only looked up; the clipboard is one text for the whole toolkit, and no event is
  // logged.
  if (owner != kNoControl) At(owner);
  clipboard_ = text;
}

}  // namespace tk
