#include "extract/output_file.h"

#include "extract/paths.h"
#include "os/error.h"
#include "os/system.h"
#include "package/failure.h"

namespace sdf {
namespace {

class TDirectOutput : public OutputFile {
 public:
  TDirectOutput(const std::string& path, std::uint16_t mode)
      : path_(path), file_(std::make_unique<TFileStream>(path, mode)) {}
  bool IsOpen() const { return file_ != nullptr && file_->IsOpen(); }
  THandleStream& Stream() override { return *file_; }
  void Commit() override {
    file_.reset();
    committed_ = true;
  }
  void Discard() override {
    file_.reset();
    if (!committed_) os::RemoveFile(path_);
  }

 private:
  const std::string path_;
  std::unique_ptr<TFileStream> file_;
  bool committed_ = false;
};

}  // namespace

std::string OutputFiles::LinkedFolder(const std::string& dest, const std::string& outPath) {
  return LinkedFolderBelow(dest, outPath);
}

std::unique_ptr<OutputFile> TDirectOutputFiles::Create(const std::string& outPath,
                                                       bool overwrite) {
  // Most entries share their folder with the one before (a packer writes a folder's files
  // together), so that one is not looked at again.
  const std::string folder = FolderPart(outPath);
  if (folder != lastFolder_) {
    os::CreateFolders(folder);
    lastFolder_ = folder;
  }
  // The file is made where nothing stands, a link included; only a failed open pays for the
  // looks after it. With overwrite, whatever stood there is then replaced: a link as a name,
  // since opening it would write wherever it leads. Making a new file rather than emptying
  // whatever stands also spares each small file a flush to the disk at its close: Linux
  // flushes a file emptied by its opener, which is how Wine opens to overwrite.
  auto out = std::make_unique<TDirectOutput>(outPath, os::ModeCreateNew);
  if (!out->IsOpen() && overwrite) {
    if (os::IsLink(outPath)) os::RemoveFile(outPath);
    out = std::make_unique<TDirectOutput>(outPath, os::ModeCreate);
  }
  if (!out->IsOpen()) {
    const int code = os::LastErrorCode();  // before the looks below set their own
    if (!overwrite && (os::FileExists(outPath) || os::IsLink(outPath))) {
      throw EFailure(FailureKind::Exists, "file exists: " + outPath, code);
    }
    throw EFailure(FailureKind::Io, "cannot create " + outPath + ": " + os::ErrorText(code), code);
  }
  return out;
}

}  // namespace sdf
