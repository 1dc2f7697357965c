#include "ui/progress_display.h"

namespace sdf {

ProgressDisplay::ProgressDisplay(tk::Toolkit& toolkit, const WindowControls& window)
    : toolkit_(toolkit), window_(window) {}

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
