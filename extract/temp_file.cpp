#include "extract/internal/temp_file.h"

#include "extract/paths.h"
#include "os/error.h"
#include "os/system.h"
#include "package/failure.h"

namespace sdf {

TTempFile::TTempFile(const std::string& prefix) {
  const std::string path = TempFileName(prefix);
  // Opened so that the system deletes the file when its last handle closes, whatever ends the
  // process: no later step deletes it by a name that may belong to someone else by then.
  if (!path.empty()) stream_ = std::make_unique<TFileStream>(path, os::ModeTemporary);
  if (!stream_ || !stream_->IsOpen()) {
    const int code = os::LastErrorCode();
    stream_.reset();
    // The empty file was made just now and never opened: it is ours to remove.
    if (!path.empty()) os::RemoveFile(path);
    throw EFailure(FailureKind::Io, "cannot create a temporary file: " + os::ErrorText(code), code);
  }
}

}  // namespace sdf
