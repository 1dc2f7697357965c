/*
 * Redraws one progress line in place by starting each drawing with a carriage return. Update may
 * be called as often as the caller likes, as it drops calls that come too soon.
 */
#include "common/progress_line.h"

#include <algorithm>

namespace sdf::tools {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

TProgressLine::TProgressLine(std::FILE* terminal, std::int64_t totalBytes)
    : terminal_(terminal), total_(std::max<std::int64_t>(totalBytes, 1)) {}

void TProgressLine::Update(std::int64_t done) {
  if (terminal_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  // The first second's silence also keeps the rate's divisor at 1 or more.
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) {
    return;
  }
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Capped, as done may pass the total: 150 of 100 shows 100%.
  const int percent = static_cast<int>(std::min<std::int64_t>(100, done * 100 / total_));
  std::fprintf(terminal_, "\r%9.1f of %.1f MiB  %3d%%  %8.1f MiB/s ", done / kMiB, total_ / kMiB,
               percent, done / kMiB / seconds);
  std::fflush(terminal_);
  drawn_ = true;
}

void TProgressLine::Finish() {
  if (drawn_) std::fputc('\n', terminal_);
  drawn_ = false;
}

const char* Plural(std::int64_t count, const char* one, const char* many) {
  return count == 1 ? one : many;
}

}  // namespace sdf::tools
