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
  TParallelRun(TStream& package, const TUnlockedPackage& unlocked, const std::string& dest,
               ExtractionObserver& observer, const ExtractionOptions& options,
               TOrderedJobs* workers, const std::vector<std::string>* names)
      : TExtractionRun(package, unlocked, dest, observer, Streamed(options)),
        workers_(workers),
        names_(names) {}
  // However the run ends, no job outlives it: each one holds the run and a file of it.
  ~TParallelRun() override {
    try {
      Drop();
    } catch (...) {
      // A file that cannot be removed is left as the output files leave it.
    }
  }

 protected:
  // The decisions here and in order; the contents read here, then decrypted, inflated and
  // written by a worker.
  bool HandOver(const TBodyEntry& entry, std::string& name) override {
    const SdfEntryHeader header = entry.Header;
    ++entriesRead_;
    if (workers_ == nullptr || header.StoredSize > ParallelEntryLimit) {
      // Streamed by the run once the entries before it are reported, as on one thread.
      ReportHandedOver(true);
      if (names_ == nullptr) return TExtractionRun::HandOver(entry, name);
      name = NameOfTheFirstPass();
      return false;
    }
    name = names_ != nullptr ? NameOfTheFirstPass() : DecodeEntryName(entry.NameBlock, key_);
    if (!Selected(name)) return true;  // left out: the walker reads past its contents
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

  // The name the first pass decrypted for the entry just read; a package whose body changed
  // since holds other entries.
  const std::string& NameOfTheFirstPass() const {
    if (entriesRead_ > names_->size()) throw PackageDamage("the package changed while it was read");
    return (*names_)[entriesRead_ - 1];
  }

  TOrderedJobs* const workers_;
  const std::vector<std::string>* const names_;
  std::size_t entriesRead_ = 0;
  std::deque<THandedOver> handedOver_;  // handed to the workers, not yet reported
};

}  // namespace

ExtractionResult ExtractAllWithWorkers(TStream& package, const TUnlockedPackage& unlocked,
                                       const std::string& dest, ExtractionObserver& observer,
                                       const ExtractionOptions& options, TOrderedJobs* workers,
                                       const std::vector<std::string>* names) {
  TParallelRun run(package, unlocked, dest, observer, options, workers, names);
  return run.Walk();
}

}  // namespace sdf
