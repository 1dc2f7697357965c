// One terminal line that shows how far a long job is: bytes done of the total, the
// percentage and the rate. Drawn only on a terminal, first after a second (short jobs stay
// quiet), then at most ten times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace sdf::tools {

class TProgressLine {
 public:
  // terminal: where the line goes, or nullptr for none.
  TProgressLine(std::FILE* terminal, std::int64_t totalBytes);
  void Update(std::int64_t doneBytes);
  // Ends the line when one was drawn, so that what follows starts on a line of its own.
  void Finish();

 private:
  std::FILE* terminal_;
  std::int64_t total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

// "1 file", "2 files": a count with its noun in the right number.
const char* Plural(std::int64_t count, const char* one, const char* many);

}  // namespace sdf::tools
