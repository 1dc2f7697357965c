#include "extract/output_file.h"

#include "extract/paths.h"
#include "os/error.h"
#include "package/failure.h"

namespace sdf {
namespace {

class TDirectOutput : public OutputFile {
 public:
  TDirectOutput(std::shared_ptr<const os::Folder> folder, std::string name, os::FileHandle file)
      : folder_(std::move(folder)), name_(std::move(name)), file_(std::make_unique<TFileStream>(file)) {}
  THandleStream& Stream() override { return *file_; }
  void Commit() override {
    file_.reset();
    committed_ = true;
  }
  void Discard() override {
    file_.reset();
    if (!committed_) folder_->Remove(name_);
  }

 private:
  const std::shared_ptr<const os::Folder> folder_;
  const std::string name_;
  std::unique_ptr<TFileStream> file_;
  bool committed_ = false;
};

}  // namespace

TOutputFolders& TDirectOutputFiles::Folders() {
  if (!folders_ || !folders_->IsOpen()) {
    os::CreateFolders(destPath_);
    folders_ = std::make_unique<TOutputFolders>(destPath_);
  }
  return *folders_;
}

std::string TDirectOutputFiles::LinkedFolder(const std::string& outPath) {
  TOutputFolders::TStop stop;
  if (Folders().Walk(FolderPart(outPath), false, stop) || stop.Kind != os::NameKind::Link) return {};
  return stop.Path;
}

std::unique_ptr<OutputFile> TDirectOutputFiles::Create(const std::string& outPath, bool overwrite) {
  TOutputFolders::TStop stop;
  const std::shared_ptr<const os::Folder> folder = Folders().Walk(FolderPart(outPath), true, stop);
  if (!folder && stop.Kind == os::NameKind::Link) {
    throw EFailure(FailureKind::Unsafe, "a link stands in the destination: " + stop.Path);
  }
  if (!folder) {
    throw EFailure(FailureKind::Io, "cannot create " + outPath + ": " + os::ErrorText(stop.Code), stop.Code);
  }
  const std::string name = NamePart(outPath);
  os::FileHandle file = folder->CreateNew(name);
  // The file is made where nothing stands, a link included; only a failed make pays for the
  // looks after it. With overwrite, what stands is then replaced as a name: opening it would
  // write wherever a link leads, and into every other name of the same file. A new file also
  // spares each small file a flush to the disk at its close: Linux flushes a file emptied by
  // its opener, which is how Wine opens to overwrite.
  if (file == os::kInvalidHandle && overwrite && folder->Look(name) != os::NameKind::Folder &&
      folder->Remove(name)) {
    file = folder->CreateNew(name);
  }
  if (file == os::kInvalidHandle) {
    const int code = os::LastErrorCode();  // before the look below sets its own
    if (!overwrite && folder->Look(name) != os::NameKind::None) {
      throw EFailure(FailureKind::Exists, "file exists: " + outPath, code);
    }
    throw EFailure(FailureKind::Io, "cannot create " + outPath + ": " + os::ErrorText(code), code);
  }
  return std::make_unique<TDirectOutput>(folder, name, file);
}

}  // namespace sdf
