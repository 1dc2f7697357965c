#include "extract/temp_file.h"

#include "extract/extraction.h"
#include "extract/paths.h"
#include "os/system.h"

namespace sdf {

TTempFile::TTempFile(const std::string& prefix) : path_(TempFileName(prefix)) {
  if (!path_.empty()) stream_ = std::make_unique<TFileStream>(path_, os::ModeCreate);
  if (!stream_ || !stream_->IsOpen()) {
    Remove();
    throw EExtractionError(ExtractionFault::CannotCreate, "cannot create a temporary file");
  }
}

TTempFile::~TTempFile() { Remove(); }

void TTempFile::Remove() {
  // Closed first: Windows refuses to delete an open file.
  stream_.reset();
  if (!path_.empty() && os::FileExists(path_)) os::RemoveFile(path_);
}

}  // namespace sdf
