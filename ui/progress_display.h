// What a run shows of its progress in the window: the status line, the bar and the caption.
//
// The reports set values as they come, and the window gets them at most once per
// kProgressInterval: a caption set costs a millisecond or more under Wine, and a run of small
// files reports about a hundred times per entry, so a value that would stand for less than the
// interval is not drawn. Nothing stays on screen out of date while the run works on, though:
// - a phase (from one status text to the next) that has lasted an interval shows its end (its
//   100 %, the overall position between phases) before the next one's values take its place;
// - before the run copies many bytes without a report, what is pending is drawn;
// - a run ends with the window as it would be had every value been shown.
// Whenever the window gets values, it gets them in the order they were reported.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit.h"
#include "ui/window.h"

namespace sdf {

constexpr std::int64_t kProgressInterval = 40;  // milliseconds of the toolkit's clock
// A copy without reports this long may outlast the interval on a slow disk; a small file's
// does not, and a run of small files pays no extra update for them.
constexpr std::int64_t kLongCopyBytes = 1 << 20;

class ProgressDisplay {
 public:
  // window: the controls, filled in by BuildWindow before the first report.
  ProgressDisplay(tk::Toolkit& toolkit, const WindowControls& window);

  // A new run: nothing pending, and the first Show applies at once.
  void Begin();

  // The text of a new phase. paintAtOnce: the label paints it as soon as the window gets it.
  void SetStatus(std::string text, bool paintAtOnce);
  void SetBar(int position);
  void SetCaption(std::string caption);

  // When the interval has passed since the window last got values (or it never has in this
  // run), gives it what is pending.
  void Update();
  // Update, and true once per interval (and at the run's first report): the moment to let the
  // window process its messages.
  bool Show();
  // The run is about to copy this many bytes without a report.
  void BeforeCopy(std::int64_t bytes);
  // Gives the window what is pending now.
  void Flush();

 private:
  enum Kind { kStatus, kBar, kCaption, kKinds };
  void Pend(Kind kind);
  bool Pending() const;
  void Update(std::int64_t now);
  void Apply(std::int64_t now);

  tk::Toolkit& toolkit_;
  const WindowControls& window_;
  bool shown_ = false;  // in this run
  std::int64_t shownAt_ = 0;
  bool processed_ = false;  // Show has returned true in this run
  std::int64_t processedAt_ = 0;
  std::int64_t readAt_ = 0;   // the clock at the latest report that read it
  std::int64_t phaseAt_ = 0;  // when the current status text was set

  std::string status_;
  bool paintStatus_ = false;
  int bar_ = 0;
  std::string caption_;
  // Per kind: 0 when nothing is pending, else the place of its latest report.
  unsigned pending_[kKinds] = {};
  unsigned reports_ = 0;
};

}  // namespace sdf
