/*
 * Walks to the folder of each output path and carries the file there from a temporary name to its
 * final one. Create only resolves the folder and draws a number for the temporary name; the file
 * comes into being at the first Stream, Complete or Commit. Commit closes and renames it, while
 * Discard, which the destructor also calls, removes what was not committed. Signals are looked for
 * when a file is asked for and before each block is written.
 */
#include "tools/sdfx/staged_output.h"

#include <cstdio>

#include "common/interrupt.h"
#include "extract/paths.h"
#include "os/error.h"
#include "package/failure.h"

namespace sdf::tools {
namespace {

std::string Hex8(unsigned value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The file written under its temporary name; every block written first asks whether a signal
// came.
class TStagedStream : public THandleStream {
 public:
  // Starts without a handle; Attach supplies it once the temporary file exists.
  explicit TStagedStream(const std::string& outPath)
      : THandleStream(os::kInvalidHandle), outPath_(outPath) {}
  ~TStagedStream() override { Close(); }

  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    StopIfInterrupted(outPath_);
    return THandleStream::WriteData(buffer, count);
  }

  void Attach(os::FileHandle handle) { handle_ = handle; }
  void Close() {
    os::FileClose(handle_);
    // Complete, Discard and the destructor may each close again, and by then the old handle value
    // could belong to another file.
    handle_ = os::kInvalidHandle;
  }

 private:
  const std::string outPath_;
};

// Made where the run decides, in the package's order; the temporary file itself is created
// by whoever writes first (a worker), so that the run's own thread only names it.
class TStagedOutput : public OutputFile {
 public:
  TStagedOutput(std::shared_ptr<const os::Folder> folder, unsigned firstName,
                const std::string& outPath, bool overwrite)
      : folder_(std::move(folder)),
        firstName_(firstName),
        outPath_(outPath),
        overwrite_(overwrite),
        stream_(outPath_) {}
  ~TStagedOutput() override { Discard(); }

  THandleStream& Stream() override {
    Open();
    return stream_;
  }

  void Complete() override {
    // An entry without contents may never have asked for the stream; opening here still gives it
    // its empty file.
    Open();
    stream_.Close();
  }

  // done_ is set only after the rename succeeds, so after a failure the temporary file is still
  // Discard's to remove.
  void Commit() override {
    Complete();
    if (folder_->Rename(tempName_, NamePart(outPath_), overwrite_)) {
      done_ = true;
      return;
    }
    // Taken before Look, whose own system calls could replace the error code.
    const int code = os::LastErrorCode();
    if (!overwrite_ && folder_->Look(NamePart(outPath_)) != os::NameKind::None) {
      throw EFailure(FailureKind::Exists, "file exists: " + outPath_, code);
    }
    throw EFailure(FailureKind::Io, "cannot rename into " + outPath_ + ": " + os::ErrorText(code),
                   code);
  }

  // Does nothing after a Commit or an earlier Discard, so the destructor can call it in every
  // case. An empty tempName_ means that no file was created.
  void Discard() override {
    if (done_) return;
    stream_.Close();
    if (!tempName_.empty()) folder_->Remove(tempName_);
    done_ = true;
  }

 private:
  // A name nobody else picks; should one stand, the next is tried.
  void Open() {
    // The name outlives the closing of the stream, so Commit after Complete neither creates a
    // second file nor reopens the first.
    if (!tempName_.empty()) return;
    // A failed creation is final for this output: later calls raise the same failure without
    // trying again.
    if (openFailure_) throw *openFailure_;
    int code = 0;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      // The sum is unsigned and wraps, so ffffffff is followed by 00000000.
      std::string name = ".sdfx-" + Hex8(firstName_ + attempt) + ".tmp";
      const os::FileHandle handle = folder_->CreateNew(name);
      if (handle != os::kInvalidHandle) {
        stream_.Attach(handle);
        tempName_ = std::move(name);
        return;
      }
      code = os::LastErrorCode();
      // If nothing stands under the name, a collision was not the cause and another name would not
      // help.
      if (folder_->Look(name) == os::NameKind::None) break;
    }
    openFailure_ = std::make_unique<EFailure>(
        FailureKind::Io, "cannot create a file in " + folder_->Path() + ": " + os::ErrorText(code),
        code);
    throw *openFailure_;
  }

  // Shared ownership keeps the folder alive for as long as an output may still rename or remove in
  // it.
  const std::shared_ptr<const os::Folder> folder_;
  const unsigned firstName_;
  const std::string outPath_;
  const bool overwrite_;
  TStagedStream stream_;
  std::string tempName_;                    // once the file is made
  std::unique_ptr<EFailure> openFailure_;  // why it could not be
  bool done_ = false;                       // committed or discarded
};

}  // namespace

TStagedOutputFiles::TStagedOutputFiles(const std::string& dest)
    : folders_(dest), random_(std::random_device{}()) {
  if (!folders_.IsOpen()) throw EFailure(FailureKind::Io, "cannot open " + dest, os::LastErrorCode());
}

std::string TStagedOutputFiles::LinkedFolder(const std::string& outPath) {
  TOutputFolders::TStop stop;
  // Empty when the walk succeeds and also when it stops at something other than a link; that case
  // is left for Create to report.
  if (folders_.Walk(FolderPart(outPath), false, stop) || stop.Kind != os::NameKind::Link) return {};
  return stop.Path;
}

std::unique_ptr<OutputFile> TStagedOutputFiles::Create(const std::string& outPath,
                                                       bool overwrite) {
  StopIfInterrupted(outPath);
  TOutputFolders::TStop stop;
  const std::shared_ptr<const os::Folder> folder = folders_.Walk(FolderPart(outPath), true, stop);
  if (!folder) {
    if (stop.Kind == os::NameKind::Link) {
      throw EFailure(FailureKind::Unsafe, "a link stands in the destination: " + stop.Path);
    }
    if (stop.Kind == os::NameKind::File || stop.Kind == os::NameKind::Other) {
      throw EFailure(FailureKind::Io, "a file stands where a folder must go: " + stop.Path);
    }
    throw EFailure(FailureKind::Io, "cannot open " + stop.Path + ": " + os::ErrorText(stop.Code),
                   stop.Code);
  }
  // random_ is advanced here without a lock, so Create must not run on several threads at once.
  return std::make_unique<TStagedOutput>(folder, static_cast<unsigned>(random_()), outPath,
                                         overwrite);
}

}  // namespace sdf::tools
