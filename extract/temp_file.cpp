#include "extract/temp_file.h"

#include "extract/extraction.h"
#include "extract/paths.h"
#include "os/system.h"

namespace sdf {

TTempFile::TTempFile(const std::string& prefix) : path_(TempFileName(prefix)) {
  // The file is new and empty, so opening it as it is gives what ModeCreate would; and a file
  // emptied by truncation is flushed to the disk on close by some file systems (ext4 takes it
  // for a rewrite in place), which costs a small entry more than all its other work.
  if (!path_.empty()) {
    stream_ = std::make_unique<TFileStream>(path_, os::AccessReadWrite | os::ShareExclusive);
  }
  if (!stream_ || !stream_->IsOpen()) {
    Remove();
    throw EFailure(FailureKind::Io, "cannot create a temporary file");
  }
}

TTempFile::~TTempFile() { Remove(); }

void TTempFile::Remove() {
  // Closed first: Windows refuses to delete an open file.
  stream_.reset();
  if (!path_.empty() && os::FileExists(path_)) os::RemoveFile(path_);
}

}  // namespace sdf
