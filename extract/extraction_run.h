// One extraction run, for the engine and the runs built on it. The run on one thread is this
// class; sdfx's run with workers (tools/sdfx/parallel) takes small entries over through the
// two hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/aes.h"
#include "extract/extraction.h"
#include "extract/output_file.h"
#include "package/body.h"
#include "package/failure.h"

namespace sdf {

class TTempFile;

// A write that failed in a copy (an Io failure without a name) raised again naming outPath:
// DiskFull ("disk full writing ...") when out's system code says so, Io with the system's reason
// otherwise. Any other failure passes unchanged.
[[noreturn]] void RaiseNamed(const EFailure& failure, const std::string& outPath,
                             const THandleStream& out);

class TExtractionRun {
 public:
  // body: the package's body, at its first entry; the run on one thread walks it as it writes.
  TExtractionRun(TStream& package, TBodyReader& body, const AesKey256& key,
                 const std::string& dest, ExtractionObserver& observer,
                 const ExtractionOptions& options);

  virtual ~TExtractionRun();
  TExtractionRun(const TExtractionRun&) = delete;
  TExtractionRun& operator=(const TExtractionRun&) = delete;

  ExtractionResult Walk();

 protected:
  // The next entry in file order, the package standing at its contents: true when the hook
  // took it over (it is then reported through ReportHandedOver); otherwise entry's header and
  // name (stored) tell the run what to write. The run on one thread reads each entry from the
  // body as it comes, decrypts its name and takes none.
  virtual bool TakeEntry(TBodyEntry& entry, std::string& name);
  // Reports the entries handed over that are done, oldest first; with wait, all of them.
  virtual void ReportHandedOver(bool wait) { (void)wait; }

 private:
  void WalkEntries();

  // The program's way: stored bytes to "raw", decrypted to "dec", then out (inflated if packed).
  void ExtractThroughTempFiles(const SdfEntryHeader& header, const std::string& name);
  // The run's temporary file of that prefix, made at its first use.
  TTempFile& TempFile(std::unique_ptr<TTempFile>& file, const char* prefix);

  // Package -> decryption -> inflation -> out in one pass; the same bytes, no temporary files.
  void ExtractStreamed(const SdfEntryHeader& header, const std::string& name);

 protected:
  // A name that could write outside the destination, or a path below it that runs through a
  // link, costs only its own entry: it is listed, and the reader steps over its contents.
  bool Skipped(const std::string& name);

  // Whether the caller wants the entry stored under name (ExtractionOptions::Select).
  bool Selected(const std::string& name) const { return !options_.Select || options_.Select(name); }

  OutputFiles& Outputs() { return options_.Output ? *options_.Output : direct_; }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& outPath) {
    return Outputs().Create(outPath, options_.Overwrite);
  }

  // Damage inside an entry's contents costs only that entry when the options say so: its
  // file is discarded, and the reader steps over the rest of its contents.
  bool GoesOnAfter(const EFailure& failure) const {
    return options_.GoOnAfterDamage && failure.Kind() == FailureKind::Damaged;
  }

  void Finish(const SdfEntryHeader& header, const std::string& outPath, OutputFile& out);

  // Once the file is complete and closed: each file that stands is marked, and nothing else.
  void MarkAsDownloaded(const std::string& outPath);

  // Every stored byte counts twice, once decrypted and once written; BodySize also holds the
  // headers and names, so a run ends a little short of 100.
  void ReportOverall();

  TStream& package_;
  TBodyReader& body_;
  const AesKey256 key_;
  const std::string dest_;
  ExtractionObserver& observer_;
  const ExtractionOptions options_;
  std::int32_t progressTotal_ = 0;
  const AesProgressProc decryptProgress_;
  std::int64_t done_ = 0;
  ExtractionResult result_;
  TDirectOutputFiles direct_;  // unless the options name other output files
  // Made at the first entry and emptied after each: closed, and so deleted, with the run.
  std::unique_ptr<TTempFile> raw_;
  std::unique_ptr<TTempFile> dec_;
};

}  // namespace sdf
