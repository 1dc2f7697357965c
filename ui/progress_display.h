// What a run shows of its progress in the window: the status line, the bar and the caption.
//
// The reports set values as they come, and the window gets them at most once per
// kProgressInterval: a caption set costs a millisecond or more under Wine, and a run of small
// files reports about a hundred times per entry. Show gives the window the latest value of each
// kind set since it last got them, status first, then bar, then caption; Flush does so at once,
// so that a run ends with the window as it would be had every value been shown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "toolkit/toolkit.h"
#include "ui/window.h"

namespace sdf {

constexpr std::int64_t kProgressInterval = 40;  // milliseconds of the toolkit's clock

class ProgressDisplay {
 public:
  // window: the controls, filled in by BuildWindow before the first report.
  ProgressDisplay(tk::Toolkit& toolkit, const WindowControls& window);

  // A new run: nothing pending, and the first Show applies at once.
  void Begin() { shown_ = statusPending_ = barPending_ = captionPending_ = paintStatus_ = false; }

  // paintAtOnce: the label paints its new text as soon as the window gets it.
  void SetStatus(std::string text, bool paintAtOnce) {
    status_ = std::move(text);
    statusPending_ = true;
    paintStatus_ = paintStatus_ || paintAtOnce;
  }
  void SetBar(int position) {
    bar_ = position;
    barPending_ = true;
  }
  void SetCaption(std::string caption) {
    caption_ = std::move(caption);
    captionPending_ = true;
  }

  // When the interval has passed since the window last got values (or it never has in this
  // run): gives it what is pending and returns true, the moment to let it process its messages.
  bool Show() {
    const std::int64_t now = toolkit_.Milliseconds();
    if (shown_ && now - shownAt_ < kProgressInterval) return false;
    shown_ = true;
    shownAt_ = now;
    Flush();
    return true;
  }
  void Flush();

 private:
  tk::Toolkit& toolkit_;
  const WindowControls& window_;
  bool shown_ = false;  // in this run
  std::int64_t shownAt_ = 0;

  std::string status_;
  bool statusPending_ = false;
  bool paintStatus_ = false;
  int bar_ = 0;
  bool barPending_ = false;
  std::string caption_;
  bool captionPending_ = false;
};

}  // namespace sdf
