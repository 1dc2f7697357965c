#include "ui/progress_display.h"

#include <utility>

namespace sdf {

ProgressDisplay::ProgressDisplay(tk::Toolkit& toolkit, const WindowControls& window)
    : toolkit_(toolkit), window_(window) {}

void ProgressDisplay::Begin() {
  shown_ = false;
  statusPending_ = barPending_ = captionPending_ = paintStatus_ = false;
}

void ProgressDisplay::SetStatus(std::string text, bool paintAtOnce) {
  status_ = std::move(text);
  statusPending_ = true;
  paintStatus_ = paintStatus_ || paintAtOnce;
}

void ProgressDisplay::SetBar(int position) {
  bar_ = position;
  barPending_ = true;
}

void ProgressDisplay::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  captionPending_ = true;
}

bool ProgressDisplay::Show() {
  const std::int64_t now = toolkit_.Milliseconds();
  if (shown_ && now - shownAt_ < kProgressInterval) return false;
  shown_ = true;
  shownAt_ = now;
  Flush();
  return true;
}

void ProgressDisplay::Flush() {
  if (statusPending_) {
    toolkit_.SetText(window_.StatusLabel, status_);
    if (paintStatus_) toolkit_.ProcessPaint(window_.StatusLabel);
  }
  if (barPending_) toolkit_.SetProgress(window_.ProgressBar, bar_);
  if (captionPending_) toolkit_.SetText(window_.MainWindow, caption_);
  statusPending_ = barPending_ = captionPending_ = paintStatus_ = false;
}

}  // namespace sdf
