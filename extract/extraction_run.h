// Private to the engine: one extraction run. The run on one thread is this class; the run
// with workers (parallel_extraction.cpp) takes small entries over through the two hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/aes.h"
#include "crypto/decrypt.h"
#include "extract/entry_copy.h"
#include "extract/extraction.h"
#include "extract/output_file.h"
#include "extract/paths.h"
#include "extract/temp_file.h"
#include "os/system.h"
#include "package/body.h"
#include "package/failure.h"
#include "package/package_end.h"

namespace sdf {

class TExtractionRun {
 public:
  TExtractionRun(TStream& package, std::int32_t noticeTail, const AesKey256& key,
                 const std::string& dest, ExtractionObserver& observer,
                 const ExtractionOptions& options)
      : package_(package),
        body_(package, BodySizePosition(PackageEnd(package), noticeTail)),
        key_(key),
        dest_(os::WithBackslash(dest)),
        observer_(observer),
        options_(options),
        decryptProgress_([this](std::int32_t done) {
          observer_.DecryptProgress(done, progressTotal_);
        }) {}

  virtual ~TExtractionRun() = default;
  TExtractionRun(const TExtractionRun&) = delete;
  TExtractionRun& operator=(const TExtractionRun&) = delete;

  ExtractionResult Walk() {
    try {
      WalkEntries();
      ReportHandedOver(true);
    } catch (...) {
      // An entry handed over before the failing one comes first, and so does its failure.
      ReportHandedOver(true);
      throw;
    }
    result_.ExtractedDir = dest_;
    return result_;
  }

 protected:
  // An entry just read, the package standing at its contents: true when the hook took it
  // over (it is then reported through ReportHandedOver). The run on one thread takes none.
  virtual bool HandOver(const TBodyEntry& entry) {
    (void)entry;
    return false;
  }
  // Reports the entries handed over that are done, oldest first; with wait, all of them.
  virtual void ReportHandedOver(bool wait) { (void)wait; }

 private:
  void WalkEntries() {
    for (std::int32_t i = 0; i < body_.EntryCount(); ++i) {
      ReportHandedOver(false);
      if (observer_.CancelRequested()) {
        result_.Cancelled = true;
        break;
      }
      TBodyEntry entry;
      body_.NextEntry(entry);
      if (HandOver(entry)) continue;
      ReportHandedOver(true);
      done_ += entry.Header.StoredSize;
      const std::string name =
          DecodeEntryName(entry.NameBlock, key_, progressTotal_, decryptProgress_);
      if (!Selected(name)) continue;  // the walker reads past its contents
      if (Skipped(name)) continue;
      observer_.EntryNamed(NamePart(name));
      if (options_.UseTempFiles) {
        ExtractThroughTempFiles(entry.Header, name);
        continue;
      }
      try {
        ExtractStreamed(entry.Header, name);
      } catch (const EFailure& failure) {
        if (!GoesOnAfter(failure)) throw;
        result_.Damaged.push_back({name, failure.Detail()});
      }
    }
  }

  // The program's way: stored bytes to "raw", decrypted to "dec", then out (inflated if packed).
  void ExtractThroughTempFiles(const SdfEntryHeader& header, const std::string& name) {
    const bool hasContents = header.StoredSize != 0;
    TTempFile raw("raw");
    if (hasContents) {
      observer_.UnreportedCopy(header.StoredSize);
      CopyExactly(package_, raw.Stream(), header.StoredSize);
      raw.Stream().SetPosition(0);
    }
    TTempFile dec("dec");
    if (hasContents) {
      // The sizes were checked and the raw copy is complete, so only the temporary files
      // themselves can make this fail.
      if (!DecryptFileStream(raw.Stream(), dec.Stream(), key_, progressTotal_, decryptProgress_)) {
        throw EFailure(FailureKind::Io, "cannot decrypt into a temporary file");
      }
      ReportOverall();
      done_ += header.StoredSize;
      raw.Close();
    }
    const std::string outPath = OutputPath(dest_, name);
    auto out = CreateOutput(outPath);
    if (hasContents) {
      if (!IsPacked(header)) observer_.UnreportedCopy(header.UnpackedSize);
      try {
        try {
          WriteDecryptedContents(dec.Stream(), header, out->Stream(), observer_);
        } catch (const EFailure& failure) {
          RaiseNamed(failure, outPath, out->Stream());
        }
      } catch (...) {
        // Removed before the error is shown: a damaged file under its name would pass for
        // sound. The files before it stay.
        out->Discard();
        throw;
      }
    }
    dec.Close();
    Finish(header, outPath, *out);
  }

  // Package -> decryption -> inflation -> out in one pass; the same bytes, no temporary files.
  void ExtractStreamed(const SdfEntryHeader& header, const std::string& name) {
    const std::string outPath = OutputPath(dest_, name);
    auto out = CreateOutput(outPath);
    if (header.StoredSize != 0) {
      progressTotal_ = header.StoredSize;
      try {
        try {
          StreamEntryContents(package_, header, key_, out->Stream(), observer_);
        } catch (const EFailure& failure) {
          RaiseNamed(failure, outPath, out->Stream());
        }
      } catch (...) {
        // What came out of a failed entry is not its file, whatever raised (the inflation's
        // own errors too): nothing stands under its name.
        out->Discard();
        throw;
      }
    }
    ReportOverall();
    done_ += header.StoredSize;
    Finish(header, outPath, *out);
  }

 protected:
  // A name that could write outside the destination, or a path below it that runs through a
  // link, costs only its own entry: it is listed, and the reader steps over its contents.
  bool Skipped(const std::string& name) {
    std::string reason;
    if (!IsSafeStoredName(name)) {
      reason = "unsafe stored name";
    } else {
      const std::string link = Outputs().LinkedFolder(dest_, OutputPath(dest_, name));
      if (!link.empty()) reason = "a link stands in the destination: " + link;
    }
    if (reason.empty()) return false;
    // Listed in its turn, after the entries handed over before it.
    ReportHandedOver(true);
    observer_.EntryNamed(NamePart(name));
    result_.Skipped.push_back({name, reason});
    return true;
  }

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

  void Finish(const SdfEntryHeader& header, const std::string& outPath, OutputFile& out) {
    if (os::TextEqualsIgnoreCase(NamePart(outPath), "12MSGevt.txt")) result_.MessageFile = outPath;
    if (header.RunAfterExtract != 0) result_.RunFile = outPath;
    ReportOverall();
    out.Commit();
    MarkAsDownloaded(outPath);
    observer_.EntryWritten(outPath);
  }

  // Once the file is complete and closed: each file that stands is marked, and nothing else.
  void MarkAsDownloaded(const std::string& outPath) {
    if (options_.DownloadMark.empty()) return;
    os::DownloadMarks& marks = options_.Marks ? *options_.Marks : os::SystemDownloadMarks();
    marks.Write(outPath, options_.DownloadMark);
  }

  // Every stored byte counts twice, once decrypted and once written; BodySize also holds the
  // headers and names, so a run ends a little short of 100.
  void ReportOverall() {
    const double percent = static_cast<double>(done_) / (2.0 * body_.BodySize()) * 100.0;
    observer_.OverallProgress(static_cast<int>(percent));
  }

  TStream& package_;
  TBodyReader body_;
  const AesKey256 key_;
  const std::string dest_;
  ExtractionObserver& observer_;
  const ExtractionOptions options_;
  std::int32_t progressTotal_ = 0;
  const AesProgressProc decryptProgress_;
  std::int64_t done_ = 0;
  ExtractionResult result_;
  TDirectOutputFiles direct_;  // unless the options name other output files
};

}  // namespace sdf
