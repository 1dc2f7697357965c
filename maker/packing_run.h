// One Make of the window: the package's job built from what the window holds, written by
// sdfpack's writer on a worker thread while the window stays responsive. Cancel stops it at the
// next chunk; the writer then removes its part file, so a cancelled or failed run leaves
// nothing behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "maker/file_list.h"
#include "maker/settings.h"
#include "packing/trailer_options.h"
#include "packing/writer.h"

namespace sdf::maker {

struct TMakeRequest {
  const TFileList* Files = nullptr;
  TMakerSettings Settings;
  std::string DecodedPassword;
  std::string Output;  // as the system spells it
  std::string DecryptorImage;
};

// sdfpack's trailer options of the window's settings (its texts are Windows-1252, the options'
// UTF-8); output names the package, whose name is the link strip's default title.
tools::TTrailerOptions TrailerOptionsFor(const TMakerSettings& settings, const std::string& output);

// The writer's job for a request: the files stored under their own names, the trailer from the
// settings as sdfpack builds it from its options (packing/trailer_options.h); notes gets
// what the sender should hear of. Raises EPackError for what cannot be packed (two files of one
// name, a missing picture, a file to start that is not in the package).
tools::TPackJob JobFor(const TMakeRequest& request, std::vector<std::string>& notes);

class TPackingRun {
 public:
  explicit TPackingRun(tools::TPackJob job);
  ~TPackingRun();  // cancels and waits
  TPackingRun(const TPackingRun&) = delete;
  TPackingRun& operator=(const TPackingRun&) = delete;

  bool Finished() const { return finished_; }
  int Percent() const;
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  // Once finished: the summary, or the failure raised again (nothing for a cancelled run).
  tools::TPackSummary Result();

 private:
  tools::TPackJob job_;
  std::int64_t total_ = 0;
  std::atomic<std::int64_t> done_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  tools::TPackSummary summary_;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace sdf::maker
