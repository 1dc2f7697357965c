/*
 * Maps the stream interface onto a C file that the object owns and closes. If opening failed,
 * file_ stays null: reads and writes then move 0 bytes and SeekTo gives -1.
 */
#include "tools/common/stdio_stream.h"

#include <cstdint>

#include "tools/common/native_file.h"

namespace sdf::tools {

TStdioStream::TStdioStream(const std::string& path, const char* mode)
    : file_(OpenNativeFile(path, mode)) {}

TStdioStream::~TStdioStream() {
  if (file_) std::fclose(file_);
}

std::int32_t TStdioStream::ReadData(void* buffer, std::int32_t count) {
  if (!file_ || count <= 0) return 0;
  return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int32_t TStdioStream::WriteData(const void* buffer, std::int32_t count) {
  if (!file_ || count <= 0) return 0;
  return static_cast<std::int32_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_));
}

// origin indexes kWhence: 0 from the start, 1 from the current position, 2 from the end.
std::int32_t TStdioStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!file_ || origin > 2 || std::fseek(file_, offset, kWhence[origin]) != 0) return -1;
  const long position = std::ftell(file_);
  // long may have 64 bits, so a position above 2147483647 has to be refused before the cast.
  return position < 0 || position > INT32_MAX ? -1 : static_cast<std::int32_t>(position);
}

}  // namespace sdf::tools
