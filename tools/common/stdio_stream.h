// A stream over a C file opened by the path the user gave (native_file.h), for the tools; the
// core's file streams take program paths. Positions are 32-bit, like every stream of the family:
// SeekTo gives -1 for a position it cannot express.
#pragma once

#include <cstdio>
#include <string>

#include "streams/stream.h"

namespace sdf::tools {

class TStdioStream : public TStream {
 public:
  // mode as for fopen ("rb", "wb").
  TStdioStream(const std::string& path, const char* mode);
  ~TStdioStream() override;
  bool IsOpen() const { return file_ != nullptr; }

  std::int32_t ReadData(void* buffer, std::int32_t count) override;
  std::int32_t WriteData(const void* buffer, std::int32_t count) override;
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override;

 private:
  std::FILE* file_;
};

}  // namespace sdf::tools
