// An input file as the writer reads it: its size checked against the format's 2 GiB, its bytes
// in chunks, and a change of size while packing caught.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sdf::tools {

// Raises EPackError for a file that cannot be read or is over 2 GiB.
std::int64_t SizeOf(const std::filesystem::path& path);

class TSource {
 public:
  TSource(const std::filesystem::path& path, std::int64_t size);
  // The next chunk, of chunkSize bytes but at the file's end; empty at the end. Raises
  // EPackError when the file does not have the size it had (checked once the size is read).
  std::size_t Read(std::vector<std::uint8_t>& chunk, std::size_t chunkSize);
  std::int64_t Done() const { return read_; }

 private:
  std::filesystem::path path_;
  std::int64_t size_, read_ = 0;
  std::ifstream in_;
};

}  // namespace sdf::tools
