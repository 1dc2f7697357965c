// Private to the engine: one of the run's temporary files ("raw", "dec"), named as the program
// names them, open for reading and writing through one handle, and deleted by the system when
// that handle closes, whatever ends the object or the process. A run makes each once and
// rewinds it for the next entry: a file made and deleted per entry costs a run of small files
// more in calls to the system than its bytes do.
#pragma once

#include <memory>
#include <string>

#include "streams/stream.h"

namespace sdf {

class TTempFile {
 public:
  // Raises EFailure (Io) when no temporary file can be made.
  explicit TTempFile(const std::string& prefix);
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  TStream& Stream() { return *stream_; }
  // Back to position 0 for the next entry, once this one is done with the used bytes it
  // wrote. An earlier entry's bytes may stay behind the next one's, so readers take only as
  // many as were written; more than a small file's are cut away, so that a large entry's copy
  // does not hold the disk for the rest of the run. A cut costs a call to the system's file
  // server, which a small file is not worth.
  void Rewind(std::int32_t used);

 private:
  std::unique_ptr<TFileStream> stream_;
};

}  // namespace sdf
