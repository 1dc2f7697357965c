// What the extraction engine tells the one who runs it, and the cancel it asks for. The window,
// sdfx and the benchmarks each implement the reports they show; every report does nothing
// unless overridden.
#pragma once

#include <cstdint>
#include <string>

namespace sdf {

class ExtractionObserver {
 public:
  virtual ~ExtractionObserver() = default;
  // Tested before each entry; the entry in progress is always finished.
  virtual bool CancelRequested() { return false; }
  // The name part of the entry whose name block was just decrypted.
  virtual void EntryNamed(const std::string& currentName) { (void)currentName; }
  // The cipher's reports for one stream (a name block or contents): done of total plain bytes.
  virtual void DecryptProgress(std::int32_t done, std::int32_t total) { (void)done; (void)total; }
  // Percent of a packed entry inflated so far, 0 first: once per fetched chunk of compressed
  // input through the temporary files, after each chunk written when streamed.
  virtual void DecompressProgress(int percent) { (void)percent; }
  // The run is about to copy this many bytes with no report until they are done: an entry's
  // stored contents into their temporary file, a stored entry into its file.
  virtual void UnreportedCopy(std::int64_t bytes) { (void)bytes; }
  // The run's overall percentage, twice per entry.
  virtual void OverallProgress(int percent) { (void)percent; }
  // An entry's file is complete (and marked).
  virtual void EntryWritten(const std::string& outPath) { (void)outPath; }
};

}  // namespace sdf
