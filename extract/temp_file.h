// Private to the engine: one of an entry's temporary files ("raw", "dec"), open for reading and
// writing, and deleted when the object goes, whatever made it go.
#pragma once

#include <memory>
#include <string>

#include "streams/stream.h"

namespace sdf {

class TTempFile {
 public:
  // Raises EFailure (Io) when no temporary file can be made.
  explicit TTempFile(const std::string& prefix);
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  TStream& Stream() { return *stream_; }
  // Closes the file early; it is still deleted at the end.
  void Close() { stream_.reset(); }

 private:
  void Remove();

  std::string path_;
  std::unique_ptr<TFileStream> stream_;
};

}  // namespace sdf
