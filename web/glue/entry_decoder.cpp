/*
 * Turns an entry's decrypted bytes into its file's bytes on an output stream, copied as they are
 * or inflated by zlib, and counts input and output on the way. Push cuts its input down to the
 * entry's data and passes it to Write, directly or through Inflate; PushDecoded skips both steps.
 * Finish has to come last, since only then does too little output mean damage and not just more to
 * come. DecodeWhole runs the same path in one call, into memory.
 */
#include "web/glue/entry_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "package/failure.h"

namespace sdf::web {

// Made only for a packed entry, so a null inflater_ is also what marks an entry as stored.
struct TEntryDecoder::TInflater {
  TInflater() {
    if (inflateInit(&Stream) != Z_OK) throw std::bad_alloc();
  }
  ~TInflater() { inflateEnd(&Stream); }
  // Zeroed before inflateInit reads it: null allocator fields make zlib use its own.
  z_stream Stream{};
  bool Ended = false;
  unsigned char Buffer[64 << 10];
};

TEntryDecoder::TEntryDecoder(const SdfEntryHeader& header, TStream& out)
    : header_(header), out_(out) {
  if (IsPacked(header)) inflater_ = std::make_unique<TInflater>();
}

// Defined here because unique_ptr can only delete TInflater where that type is complete.
TEntryDecoder::~TEntryDecoder() = default;

void TEntryDecoder::Write(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  const auto wanted = static_cast<std::int32_t>(count);
  if (out_.WriteBlock(bytes, wanted) != wanted) {
    throw EFailure(FailureKind::Io, "cannot write the whole file");
  }
  written_ += wanted;
}

void TEntryDecoder::Push(const std::uint8_t* plain, std::size_t count) {
  // Only the first PackedSize (stored: UnpackedSize) bytes are data; the rest fills the block.
  const std::int64_t dataSize = inflater_ ? header_.PackedSize : header_.UnpackedSize;
  // With 20 data bytes padded to 32, a push of 32 takes 20 and later pushes take 0.
  const auto take = static_cast<std::size_t>(std::clamp<std::int64_t>(dataSize - taken_, 0, count));
  taken_ += static_cast<std::int64_t>(take);
  if (inflater_) Inflate(plain, take);
  else Write(plain, take);
}

void TEntryDecoder::PushDecoded(const std::uint8_t* bytes, std::size_t count) {
  // The inflater never sees this entry's stream, so Finish must not ask whether it ended.
  decodedOutside_ = true;
  if (written_ + static_cast<std::int64_t>(count) > header_.UnpackedSize) {
    throw PackageDamage("compressed contents do not end at their stated size");
  }
  Write(bytes, count);
}

void TEntryDecoder::Inflate(const std::uint8_t* data, std::size_t count) {
  TInflater& z = *inflater_;
  // What follows the end of the stream within PackedSize is not looked at, as the readers do.
  z.Stream.next_in = const_cast<Bytef*>(data);
  z.Stream.avail_in = static_cast<uInt>(count);
  // A full buffer may leave output inside zlib: go on until it has room to spare.
  bool more = count > 0;
  while (!z.Ended && more) {
    z.Stream.next_out = z.Buffer;
    z.Stream.avail_out = sizeof z.Buffer;
    const int result = inflate(&z.Stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) z.Ended = true;
    else if (result != Z_OK && result != Z_BUF_ERROR) throw PackageDamage("compressed contents damaged");
    const std::size_t produced = sizeof z.Buffer - z.Stream.avail_out;
    if (written_ + static_cast<std::int64_t>(produced) > header_.UnpackedSize) {
      throw PackageDamage("compressed contents do not end at their stated size");
    }
    Write(z.Buffer, produced);
    // Z_BUF_ERROR only says that no progress was possible, so it ends this call and the next push
    // resumes. If 65536 bytes fill the buffer just as the input runs out, one more round fetches
    // what zlib still holds.
    more = result != Z_BUF_ERROR && (z.Stream.avail_in > 0 || z.Stream.avail_out == 0);
  }
}

void TEntryDecoder::Finish() {
  if (written_ < header_.UnpackedSize) throw PackageDamage("contents shorter than their size");
  // The right number of bytes is not enough: the stream's end and checksum may still be lacking.
  if (inflater_ && !inflater_->Ended && !decodedOutside_) {
    throw PackageDamage("compressed contents do not end at their stated size");
  }
}

namespace {

// Appends to a vector whose capacity stays from one entry to the next.
class TVectorStream : public TStream {
 public:
  explicit TVectorStream(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    const auto* from = static_cast<const std::uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), from, from + count);
    return count;
  }
  std::int32_t SeekTo(std::int32_t, std::uint16_t) override { return -1; }

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

std::uint32_t DecodeWhole(const SdfEntryHeader& header, const std::uint8_t* plain, std::size_t count,
                          std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // A negative size counts as 0, as the cast would make it huge.
  bytes.reserve(static_cast<std::size_t>(std::max(header.UnpackedSize, 0)));
  TVectorStream out(bytes);
  TEntryDecoder decoder(header, out);
  decoder.Push(plain, count);
  decoder.Finish();
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace sdf::web
