/*
 * Walks a package body in file order and turns its entries into files under the destination. The
 * loop decrypts a name, filters it, writes the contents through two reused temporary files or in
 * one streamed pass, then commits, marks and reports the file. done_ and result_ build up across
 * entries. Entries claimed by the TakeEntry hook bypass the writing here and surface through
 * ReportHandedOver, which must finish before this thread names or writes its own.
 */
#include "extract/extraction_run.h"

#include "crypto/decrypt.h"
#include "extract/internal/entry_copy.h"
#include "extract/internal/temp_file.h"
#include "extract/paths.h"
#include "os/system.h"

namespace sdf {

TExtractionRun::TExtractionRun(TStream& package, TBodyReader& body, const AesKey256& key,
                               const std::string& dest, ExtractionObserver& observer,
                               const ExtractionOptions& options)
    : package_(package),
      body_(body),
      key_(key),
      dest_(os::WithBackslash(dest)),
      observer_(observer),
      options_(options),
      decryptProgress_([this](std::int32_t done) {
        // Reads progressTotal_ when a report arrives, not when the callback is built, so one
        // callback serves streams of different sizes.
        observer_.DecryptProgress(done, progressTotal_);
      }),
      direct_(dest) {}

ExtractionResult TExtractionRun::Walk() {
  try {
    WalkEntries();
    // Runs after a cancel too, so entries already handed over are still waited for before result_
    // is returned.
    ReportHandedOver(true);
  } catch (...) {
    // An entry handed over before the failing one comes first, and so does its failure.
    ReportHandedOver(true);
    throw;
  }
  result_.ExtractedDir = dest_;
  return result_;
}

void TExtractionRun::WalkEntries() {
  for (std::int32_t i = 0; i < body_.EntryCount(); ++i) {
    ReportHandedOver(false);
    if (observer_.CancelRequested()) {
      result_.Cancelled = true;
      break;
    }
    TBodyEntry entry;
    std::string name;
    if (TakeEntry(entry, name)) continue;
    ReportHandedOver(true);
    // Counted ahead of the filters: an entry left out or skipped adds its size once, a written one
    // adds it again while being extracted.
    done_ += entry.Header.StoredSize;
    if (!Selected(name)) continue;  // its contents are left unread
    if (Skipped(name)) continue;
    observer_.EntryNamed(NamePart(name));
    if (options_.UseTempFiles) {
      // A failure here ends the walk whatever GoOnAfterDamage says, so the error path need not
      // rewind the temporary files.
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

bool TExtractionRun::TakeEntry(TBodyEntry& entry, std::string& name) {
  body_.NextEntry(entry);
  name = DecodeEntryName(entry.NameBlock, key_, progressTotal_, decryptProgress_);
  return false;
}

// Defined here because the header only forward-declares TTempFile, and destroying the unique_ptr
// members needs the complete type.
TExtractionRun::~TExtractionRun() = default;

TTempFile& TExtractionRun::TempFile(std::unique_ptr<TTempFile>& file, const char* prefix) {
  if (!file) file = std::make_unique<TTempFile>(prefix);
  return *file;
}

void TExtractionRun::ExtractThroughTempFiles(const SdfEntryHeader& header,
                                             const std::string& name) {
  const bool hasContents = header.StoredSize != 0;
  TTempFile& raw = TempFile(raw_, "raw");
  if (hasContents) {
    observer_.UnreportedCopy(header.StoredSize);
    CopyExactly(package_, raw.Stream(), header.StoredSize);
  }
  TTempFile& dec = TempFile(dec_, "dec");
  if (hasContents) {
    // The sizes were checked and the raw copy is complete, so only the temporary files
    // themselves can make this fail.
    if (!DecryptFileStream(raw.Stream(), dec.Stream(), key_, progressTotal_, decryptProgress_,
                           header.StoredSize)) {
      throw EFailure(FailureKind::Io, "cannot decrypt into a temporary file");
    }
    ReportOverall();
    done_ += header.StoredSize;
    // Done before the output is written, so a raw copy above 1 MiB is cut away before the file
    // takes its own space.
    raw.Rewind(header.StoredSize);
  }
  const std::string outPath = OutputPath(dest_, name);
  auto out = CreateOutput(outPath);
  if (hasContents) {
    if (!IsPacked(header)) observer_.UnreportedCopy(header.UnpackedSize);
    try {
      try {
        WriteDecryptedContents(dec.Stream(), header, out->Stream(), observer_);
      } catch (const EFailure& failure) {
        // Always throws, and the outer handler then discards the file. The two steps are nested
        // because RaiseNamed needs out's stream, which Discard may close.
        RaiseNamed(failure, outPath, out->Stream());
      }
    } catch (...) {
      // Removed before the error is shown: a damaged file under its name would pass for
      // sound. The files before it stay.
      out->Discard();
      throw;
    }
    dec.Rewind(header.StoredSize);
  }
  Finish(header, outPath, *out);
}

void TExtractionRun::ExtractStreamed(const SdfEntryHeader& header, const std::string& name) {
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

bool TExtractionRun::Skipped(const std::string& name) {
  std::string reason;
  if (!IsSafeStoredName(name)) {
    reason = "unsafe stored name";
  } else {
    // Looked up only for a name that passed the check above, since OutputPath keeps only such
    // names below the destination.
    const std::string link = Outputs().LinkedFolder(OutputPath(dest_, name));
    if (!link.empty()) reason = "a link stands in the destination: " + link;
  }
  if (reason.empty()) return false;
  // Listed in its turn, after the entries handed over before it.
  ReportHandedOver(true);
  observer_.EntryNamed(NamePart(name));
  result_.Skipped.push_back({name, reason});
  return true;
}

void TExtractionRun::Finish(const SdfEntryHeader& header, const std::string& outPath,
                            OutputFile& out) {
  // A later match overwrites an earlier one, here and for RunFile, so the last such entry wins.
  if (os::TextEqualsIgnoreCase(NamePart(outPath), "12MSGevt.txt")) result_.MessageFile = outPath;
  if (header.RunAfterExtract != 0) result_.RunFile = outPath;
  ReportOverall();
  out.Commit();
  MarkAsDownloaded(outPath);
  observer_.EntryWritten(outPath);
}

void TExtractionRun::MarkAsDownloaded(const std::string& outPath) {
  if (options_.DownloadMark.empty()) return;
  os::DownloadMarks& marks = options_.Marks ? *options_.Marks : os::SystemDownloadMarks();
  marks.Write(outPath, options_.DownloadMark);
}

void TExtractionRun::ReportOverall() {
  // With BodySize 600 and a first entry of 200 stored bytes, the reports are 200 / 1200 = 16 and,
  // after the second count, 400 / 1200 = 33; the cast drops the fraction.
  const double percent = static_cast<double>(done_) / (2.0 * body_.BodySize()) * 100.0;
  observer_.OverallProgress(static_cast<int>(percent));
}

}  // namespace sdf
