/*
 * Measures an input file and then reads it in chunks, holding it to the measured size. A caller
 * passes the result of SizeOf to a TSource and calls Read until it returns 0.
 */
#include "packing/source_file.h"

#include <limits>

#include "os/error.h"
#include "os/folder_listing.h"
#include "packing/pack_error.h"

namespace sdf::tools {

namespace fs = std::filesystem;

std::int64_t SizeOf(const fs::path& path) {
  os::PathFacts facts;
  if (!os::LookAt(path.u8string(), facts)) {
    throw EPackError("cannot read " + path.u8string() + ": " + os::ErrorText(os::LastErrorCode()));
  }
  if (facts.Kind != os::NameKind::File) throw EPackError("cannot read " + path.u8string() + ": not a file");
  // The limit itself passes: 2147483647 bytes are accepted, one more is not.
  if (facts.Size > std::numeric_limits<std::int32_t>::max()) {
    throw EPackError(path.u8string() + " is over the format's 2 GiB limit");
  }
  return facts.Size;
}

TSource::TSource(const fs::path& path, std::int64_t size)
    : path_(path), size_(size), in_(os::StreamPath(path.u8string()), std::ios::binary) {
  if (!in_) throw EPackError("cannot read " + path.u8string());
}

std::size_t TSource::Read(std::vector<std::uint8_t>& chunk, std::size_t chunkSize) {
  // No more than the file has left (a small file gets a small buffer), or one byte that must
  // not be there.
  const std::int64_t left = size_ - read_;
  // With a size of 100 and chunks of 64 the reads ask for 64, 36 and then 1, and that last one
  // must come back empty.
  const std::size_t want =
      left <= 0 ? 1 : left < static_cast<std::int64_t>(chunkSize) ? static_cast<std::size_t>(left) : chunkSize;
  chunk.resize(want);
  in_.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(want));
  const auto got = static_cast<std::size_t>(in_.gcount());
  chunk.resize(got);
  read_ += static_cast<std::int64_t>(got);
  // Too many bytes mean the file grew, an early end that it shrank. Only bad() is tested, since
  // the final probe sets the fail bit in normal use.
  if (in_.bad() || read_ > size_ || (got == 0 && read_ != size_)) {
    throw EPackError("cannot read " + path_.u8string() + " (did it change while packing?)");
  }
  return got;
}

}  // namespace sdf::tools
