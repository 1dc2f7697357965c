#include "ui/progress_display.h"

#include <algorithm>
#include <utility>

namespace sdf {

ProgressDisplay::ProgressDisplay(tk::Toolkit& toolkit, const WindowControls& window)
    : toolkit_(toolkit), window_(window) {}

void ProgressDisplay::Begin() {
  shown_ = processed_ = paintStatus_ = false;
  std::fill(std::begin(pending_), std::end(pending_), 0u);
}

void ProgressDisplay::Pend(Kind kind) { pending_[kind] = ++reports_; }

void ProgressDisplay::SetStatus(std::string text, bool paintAtOnce) {
  // The phase that ends here lasted long enough to be seen: its end is seen too. Its length
  // is taken to its last report, which saves a reading of the clock per phase.
  if (shown_ && readAt_ - phaseAt_ >= kProgressInterval && Pending()) Apply(readAt_);
  phaseAt_ = readAt_;
  status_ = std::move(text);
  paintStatus_ = paintStatus_ || paintAtOnce;
  Pend(kStatus);
}

void ProgressDisplay::SetBar(int position) {
  bar_ = position;
  Pend(kBar);
}

void ProgressDisplay::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Pend(kCaption);
}

void ProgressDisplay::Update() { Update(toolkit_.Milliseconds()); }

void ProgressDisplay::Update(std::int64_t now) {
  readAt_ = now;
  if (!shown_ || (now - shownAt_ >= kProgressInterval && Pending())) Apply(now);
}

bool ProgressDisplay::Show() {
  const std::int64_t now = toolkit_.Milliseconds();
  Update(now);
  // Paced on its own: a phase's end drawn just now must not hold back the user's input.
  if (processed_ && now - processedAt_ < kProgressInterval) return false;
  processed_ = true;
  processedAt_ = now;
  return true;
}

void ProgressDisplay::BeforeCopy(std::int64_t bytes) {
  if (bytes >= kLongCopyBytes && Pending()) Flush();
}

void ProgressDisplay::Flush() { Apply(readAt_ = toolkit_.Milliseconds()); }

bool ProgressDisplay::Pending() const {
  return std::any_of(std::begin(pending_), std::end(pending_), [](unsigned at) { return at != 0; });
}

void ProgressDisplay::Apply(std::int64_t now) {
  Kind order[kKinds] = {kStatus, kBar, kCaption};
  std::sort(std::begin(order), std::end(order),
            [this](Kind a, Kind b) { return pending_[a] < pending_[b]; });
  for (const Kind kind : order) {
    if (pending_[kind] == 0) continue;
    switch (kind) {
      case kStatus:
        toolkit_.SetText(window_.StatusLabel, status_);
        if (paintStatus_) toolkit_.ProcessPaint(window_.StatusLabel);
        paintStatus_ = false;
        break;
      case kBar: toolkit_.SetProgress(window_.ProgressBar, bar_); break;
      default: toolkit_.SetText(window_.MainWindow, caption_); break;
    }
    pending_[kind] = 0;
  }
  shown_ = true;
  shownAt_ = now;
}

}  // namespace sdf
