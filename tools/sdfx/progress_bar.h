// The terminal line of sdfx extract: stored bytes done of the body, the percentage and the
// rate, redrawn at most ten times a second. Silent without a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "extract/extraction.h"

namespace sdf::tools {

class TExtractProgress : public ExtractionObserver {
 public:
  // terminal: where the line goes, or nullptr for none. totalBytes: the body's size.
  TExtractProgress(std::FILE* terminal, std::int64_t totalBytes);

  void EntryNamed(const std::string& currentName) override;
  void DecryptProgress(std::int32_t done, std::int32_t total) override;
  void EntryWritten(const std::string& outPath) override;

  // The last line at 100 % and a line break; Abandon keeps what was reached.
  void Finish();
  void Abandon();

  std::int64_t Files() const { return files_; }
  std::int64_t Bytes() const { return finished_ + current_; }

 private:
  void Draw(bool force, int percent);

  std::FILE* terminal_;
  std::int64_t total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
  bool inContents_ = false;  // reports after a name are the contents', before it the name's
  std::int64_t finished_ = 0;
  std::int64_t current_ = 0;
  std::int64_t currentTotal_ = 0;
  std::int64_t files_ = 0;
  bool drawn_ = false;
};

}  // namespace sdf::tools
