#include "tools/sdfx/parallel/parallel_extraction.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

#include "extract/extraction_run.h"
#include "extract/paths.h"

namespace sdf {
namespace {

// An entry's stored bytes, read back by a worker.
class TStoredBytes : public TCustomMemoryStream {
 public:
  explicit TStoredBytes(std::vector<std::uint8_t>& bytes) {
    AttachMemory(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  std::int32_t WriteData(const void*, std::int32_t) override { return 0; }
};

ExtractionOptions Streamed(ExtractionOptions options) {
  options.UseTempFiles = false;
  return options;
}

class TParallelRun : public TExtractionRun {
 public:
  TParallelRun(TStream& package, TBodyReader& body, const std::vector<TWalkedEntry>& entries,
               const AesKey256& key, const std::string& dest, ExtractionObserver& observer,
               const ExtractionOptions& options, TOrderedJobs* workers)
      : TExtractionRun(package, body, key, dest, observer, Streamed(options)),
        entries_(entries),
        workers_(workers) {}
  // However the run ends, no job outlives it: each one holds the run and a file of it.
  ~TParallelRun() override {
    try {
      Drop();
    } catch (...) {
      // A file that cannot be removed is left as the output files leave it.
    }
  }

 protected:
  // The first pass's entries in turn, the package set at each one's contents. A small one is
  // decided on here and in order, its contents read here, then decrypted, inflated and written
  // by a worker.
  bool TakeEntry(TBodyEntry& entry, std::string& name) override {
    if (entriesRead_ == entries_.size()) {
      throw PackageDamage("the package changed while it was read");
    }
    const TWalkedEntry& walked = entries_[entriesRead_++];
    package_.SetPosition(walked.ContentsPosition);
    entry.Header = walked.Header;
    entry.ContentsPosition = walked.ContentsPosition;
    name = walked.Name;
    const SdfEntryHeader& header = entry.Header;
    if (workers_ == nullptr || header.StoredSize > ParallelEntryLimit) {
      // Streamed by the run once the entries before it are reported, as on one thread.
      ReportHandedOver(true);
      return false;
    }
    if (!Selected(name)) return true;  // left out: its contents are left unread
    if (Skipped(name)) return true;
    const std::string outPath = OutputPath(dest_, name);
    std::shared_ptr<OutputFile> out = CreateOutput(outPath);
    auto stored = std::make_shared<std::vector<std::uint8_t>>(
        static_cast<std::size_t>(header.StoredSize));
    if (header.StoredSize != 0) {
      // A short read leaves the cipher short of bytes: the worker finds it as damage.
      stored->resize(static_cast<std::size_t>(
          std::max(0, package_.ReadBlock(stored->data(), header.StoredSize))));
    }
    handedOver_.push_back({header, name, outPath, out});
    workers_->Submit(
        [this, header, stored, out, outPath] {
          TStoredBytes source(*stored);
          try {
            DecodeEntryContents(source, header, key_, out->Stream());
            out->Complete();
          } catch (const EFailure& failure) {
            RaiseNamed(failure, outPath, out->Stream());
          }
        },
        header.StoredSize);
    return true;
  }

  // As the run on one thread reports them. A worker's failure is raised here, in its turn,
  // and a cancel is seen after the entry during which it came: the entries after either are
  // dropped, as that run would never have reached them.
  void ReportHandedOver(bool wait) override {
    while (!handedOver_.empty()) {
      std::exception_ptr error;
      if (!workers_->TakeOldest(wait, error)) return;
      // Still held while it is named, so that a failure there drops it with the rest.
      observer_.EntryNamed(NamePart(handedOver_.front().Name));
      const THandedOver done = std::move(handedOver_.front());
      handedOver_.pop_front();
      try {
        if (error) std::rethrow_exception(error);
        Report(done);
      } catch (const EFailure& failure) {
        // As the run on one thread leaves it: no file for the entry that failed.
        done.Out->Discard();
        if (!GoesOnAfter(failure)) {
          Drop();
          throw;
        }
        result_.Damaged.push_back({done.Name, failure.Detail()});
      } catch (...) {
        done.Out->Discard();
        Drop();
        throw;
      }
      if (!handedOver_.empty() && observer_.CancelRequested()) {
        result_.Cancelled = true;
        Drop();
      }
    }
  }

 private:
  // What a worker writes, kept until it is reported.
  struct THandedOver {
    SdfEntryHeader Header;
    std::string Name;
    std::string OutPath;
    std::shared_ptr<OutputFile> Out;
  };

  // A finished entry in its turn: the reports the run on one thread gives, and its file.
  void Report(const THandedOver& done) {
    const std::int32_t stored = done.Header.StoredSize;
    done_ += stored;
    if (stored != 0) {
      observer_.DecryptProgress(0, stored);
      if (IsPacked(done.Header)) observer_.DecompressProgress(0);
      observer_.DecryptProgress(stored, stored);
    }
    ReportOverall();
    done_ += stored;
    Finish(done.Header, done.OutPath, *done.Out);
  }

  // The workers stop; the files of the entries not reported are discarded.
  void Drop() {
    if (workers_ != nullptr) workers_->Abandon();
    for (const THandedOver& later : handedOver_) later.Out->Discard();
    handedOver_.clear();
  }

  const std::vector<TWalkedEntry>& entries_;
  TOrderedJobs* const workers_;
  std::size_t entriesRead_ = 0;
  std::deque<THandedOver> handedOver_;  // handed to the workers, not yet reported
};

}  // namespace

std::vector<TWalkedEntry> WalkBody(TBodyReader& body, const AesKey256& key) {
  std::vector<TWalkedEntry> entries;
  TBodyEntry entry;
  while (body.NextEntry(entry)) {
    entries.push_back(
        {entry.Header, entry.ContentsPosition, DecodeEntryName(entry.NameBlock, key)});
  }
  return entries;
}

ExtractionResult ExtractAllWithWorkers(TStream& package, TBodyReader& body,
                                       const std::vector<TWalkedEntry>& entries,
                                       const AesKey256& key, const std::string& dest,
                                       ExtractionObserver& observer,
                                       const ExtractionOptions& options, TOrderedJobs* workers) {
  TParallelRun run(package, body, entries, key, dest, observer, options, workers);
  return run.Walk();
}

}  // namespace sdf
