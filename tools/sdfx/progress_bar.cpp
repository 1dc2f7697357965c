/*
 * Turns the reports of an extraction into a single terminal line that is redrawn in place. The
 * bytes reported for the current entry are added to those of the finished ones, and each redraw
 * derives percentage, rate and bar from that sum. Finish or Abandon ends the line; both force a
 * last draw past the time limit.
 */
#include "tools/sdfx/progress_bar.h"

#include <algorithm>

namespace sdf::tools {

namespace {

constexpr int kBarWidth = 30;
constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

TExtractProgress::TExtractProgress(std::FILE* terminal, std::int64_t totalBytes)
    : terminal_(terminal), total_(std::max<std::int64_t>(totalBytes, 1)) {}

void TExtractProgress::EntryNamed(const std::string&) {
  inContents_ = true;
  current_ = 0;
  currentTotal_ = 0;
}

void TExtractProgress::DecryptProgress(std::int32_t done, std::int32_t total) {
  if (!inContents_) return;
  current_ = done;
  currentTotal_ = total;
  Draw(false, -1);
}

void TExtractProgress::EntryWritten(const std::string&) {
  finished_ += currentTotal_;
  current_ = 0;
  currentTotal_ = 0;
  inContents_ = false;
  ++files_;
  Draw(false, -1);
}

void TExtractProgress::Finish() {
  Draw(true, 100);
  // drawn_ stays false without a terminal, so a null stream is not written to here.
  if (drawn_) std::fputc('\n', terminal_);
}

void TExtractProgress::Abandon() {
  Draw(true, -1);
  if (drawn_) std::fputc('\n', terminal_);
}

void TExtractProgress::Draw(bool force, int percent) {
  if (terminal_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  const std::int64_t bytes = Bytes();
  // Held at 99 so that only Finish shows 100. With 50 of 200 bytes done this gives 25, and 25 * 30
  // / 100 fills 7 of the 30 places.
  if (percent < 0) percent = static_cast<int>(std::min<std::int64_t>(99, bytes * 100 / total_));
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? bytes / kMiB / seconds : 0.0;
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '-');
  std::fprintf(terminal_, "\r[%s] %3d%%  %9.1f MiB  %8.1f MiB/s  %lld files ", bar.c_str(),
               percent, bytes / kMiB, rate, static_cast<long long>(files_));
  std::fflush(terminal_);
  drawn_ = true;
}

}  // namespace sdf::tools
