// Private to the engine: one of an entry's temporary files ("raw", "dec"), named as the program
// names them, open for reading and writing through one handle, and deleted by the system when
// that handle closes, whatever ends the object or the process.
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
  // Closes the file early, which deletes it.
  void Close() { stream_.reset(); }

 private:
  std::unique_ptr<TFileStream> stream_;
};

}  // namespace sdf
