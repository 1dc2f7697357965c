#include "extract/internal/temp_file.h"

#include "os/error.h"
#include "os/system.h"
#include "package/failure.h"

namespace sdf {

TTempFile::TTempFile(const std::string& prefix) {
  // Made under TempFileName's names and opened in the same call, so that the system deletes
  // the file when its handle closes, whatever ends the process: no later step deletes it by a
  // name that may belong to someone else by then.
  std::string path;
  const os::FileHandle file = os::CreateOpenTempFile(prefix, path);
  if (file == os::kInvalidHandle) {
    const int code = os::LastErrorCode();
    throw EFailure(FailureKind::Io, "cannot create a temporary file: " + os::ErrorText(code), code);
  }
  stream_ = std::make_unique<TFileStream>(file);
}

void TTempFile::Rewind(std::int32_t used) {
  constexpr std::int32_t kKeptBytes = 1 << 20;
  if (used > kKeptBytes) {
    stream_->Resize(0);
  } else {
    stream_->SetPosition(0);
  }
}

}  // namespace sdf
