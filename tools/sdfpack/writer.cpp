/*
 * Writes the package: the decryptor, an optional filler for signing, the entry count, the entries,
 * and a trailer with the body's size and the password digest. WritePackage works in a side file
 * that becomes the output at the very end. For each entry WritePackageInto writes a provisional
 * prefix, lets WriteContents send the file through TSource, TDeflater and TEncryptedContents into
 * TOutput, then goes back to fill in the sizes. All of them share TOutput's position, so whoever
 * seeks back must leave it at the end of the valid data.
 */
#include "tools/sdfpack/writer.h"

#include <zlib.h>

#include <fstream>
#include <limits>
#include <vector>

#include "crypto/password.h"
#include "os/error.h"
#include "package/failure.h"
#include "tools/common/interrupt.h"
#include "tools/sdfpack/cipher.h"
#include "tools/sdfpack/signing.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

// Sizes are stored as signed 32-bit numbers, so the largest is 2147483647, one byte under 2 GiB.
constexpr std::int64_t kMaxSize = std::numeric_limits<std::int32_t>::max();
// Both the size of one read from a source and the amount of data that triggers a flush.
constexpr std::size_t kChunk = 1 << 20;

// The error is checked before the size, because file_size returns the largest uintmax_t when it
// fails.
std::int64_t SizeOf(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) throw EPackError("cannot read " + path.u8string() + ": " + error.message());
  if (size > static_cast<std::uintmax_t>(kMaxSize)) {
    throw EPackError(path.u8string() + " is over the format's 2 GiB limit");
  }
  return static_cast<std::int64_t>(size);
}

// The package in its side file, which may be written over and cut back (an entry found not
// to shrink is written again in place). Every block first asks whether a signal came.
class TOutput {
 public:
  explicit TOutput(TSideFile& file) : file_(file) {}
  void Write(const void* bytes, std::size_t count) {
    StopIfInterrupted(kWhat);
    // Checked before writing, so position_ stays within 32 bits and the narrowing casts here and
    // in SeekTo lose nothing.
    if (position_ + static_cast<std::int64_t>(count) > kMaxSize) {
      throw EPackError("the package file would be over 2 GiB");
    }
    // A short write counts as a failure too.
    if (os::FileWrite(file_.Handle(), bytes, static_cast<std::int32_t>(count)) !=
        static_cast<std::int32_t>(count)) {
      Fail();
    }
    position_ += static_cast<std::int64_t>(count);
  }
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  void SeekTo(std::int64_t position) {
    if (os::FileSeek(file_.Handle(), static_cast<std::int32_t>(position), os::SeekBegin) != position) Fail();
    position_ = position;
  }
  std::int64_t Position() const { return position_; }
  // A rewritten entry can leave old bytes past the package's end.
  void Finish() {
    // Relies on the position being at the package's end, which holds after the trailer is written.
    if (!os::FileSetEnd(file_.Handle())) Fail();
    file_.Close();
  }

 private:
  static constexpr const char* kWhat = "the package";
  [[noreturn]] void Fail() {
    // Read first, before another call can replace the system's last error.
    const int code = os::LastErrorCode();
    throw EFailure(os::IsDiskFull(code) ? FailureKind::DiskFull : FailureKind::Io,
                   "cannot write " + file_.NativePath() + ": " + os::ErrorText(code), code);
  }

  TSideFile& file_;
  std::int64_t position_ = 0;
};

// An entry's contents on their way out: encrypted in one chain, in whole blocks, with zero
// fill after the last byte.
class TEncryptedContents {
 public:
  TEncryptedContents(TOutput& output, const AesKey256& key) : output_(output), cipher_(key) {}

  void Put(const std::uint8_t* data, std::size_t count) {
    buffer_.insert(buffer_.end(), data, data + count);
    bytes_ += static_cast<std::int64_t>(count);
    // Only whole 16-byte blocks go out and the rest waits: with 1048581 bytes buffered, 1048576
    // are flushed and 5 stay for the next Put.
    if (buffer_.size() >= kChunk) Flush(buffer_.size() / 16 * 16);
  }
  // The data's length before the fill.
  std::int64_t Finish() {
    // Rounds up to a whole block: 20 bytes become 32, while 32 stay 32 and 0 stay 0, so no extra
    // block is added.
    buffer_.resize((buffer_.size() + 15) / 16 * 16, 0);
    Flush(buffer_.size());
    return bytes_;
  }

 private:
  // Encrypts in place. count must be a multiple of 16, and one cipher_ serves all flushes, which
  // keeps the chain unbroken across them.
  void Flush(std::size_t count) {
    cipher_.Encrypt(buffer_.data(), count);
    output_.Write(buffer_.data(), count);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
  }

  TOutput& output_;
  TCbcEncryptor cipher_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t bytes_ = 0;
};

// Reads a file against the size measured beforehand, since that size decides both the header and
// the moment the deflater is told to finish.
class TSource {
 public:
  TSource(const fs::path& path, std::int64_t size) : path_(path), size_(size), in_(path, std::ios::binary) {
    if (!in_) throw EPackError("cannot read " + path.u8string());
  }
  // The next chunk; empty at the end. Raises EPackError when the file changed size.
  std::size_t Read(std::vector<std::uint8_t>& chunk) {
    chunk.resize(kChunk);
    in_.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(kChunk));
    const auto got = static_cast<std::size_t>(in_.gcount());
    read_ += static_cast<std::int64_t>(got);
    // With a size of 100, a file grown to 120 fails because read_ passes 100; one cut to 80 fails
    // on the next read, which gets nothing while 20 bytes are still due.
    if (in_.bad() || read_ > size_ || (got == 0 && read_ != size_)) {
      throw EPackError("cannot read " + path_.u8string() + " (did it change while packing?)");
    }
    return got;
  }
  std::int64_t Done() const { return read_; }

 private:
  fs::path path_;
  std::int64_t size_, read_ = 0;
  std::ifstream in_;
};

class TDeflater {
 public:
  TDeflater() {
    if (deflateInit(&z_, 9) != Z_OK) throw EPackError("zlib cannot start");
  }
  ~TDeflater() { deflateEnd(&z_); }
  // Feeds count bytes (finish: the last ones) and hands what comes out to sink.
  void Feed(std::uint8_t* data, std::size_t count, bool finish, TEncryptedContents& sink) {
    z_.next_in = data;
    z_.avail_in = static_cast<uInt>(count);
    int result = Z_OK;
    // A full out_ may mean that more is waiting, so deflate is called again; when finishing, it
    // goes on until Z_STREAM_END. If a full buffer had held everything, the extra call returns
    // Z_BUF_ERROR, which is harmless and therefore not treated as a failure.
    do {
      z_.next_out = out_;
      z_.avail_out = sizeof out_;
      result = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) throw EPackError("compression failed");
      sink.Put(out_, sizeof out_ - z_.avail_out);
    } while (z_.avail_out == 0 || (finish && result != Z_STREAM_END));
  }

 private:
  // Zeroed so that zlib finds null allocator fields and uses its own allocator.
  z_stream z_{};
  std::uint8_t out_[1 << 16];
};

// WriteContents fills only the three sizes in Header; the run flag is set by WritePackageInto.
struct TEntryResult {
  SdfEntryHeader Header;
  bool Packed = false;
};

// Writes one entry's contents at the output's position: compressed, or plain when that is no
// shorter (only the sizes tell the two apart). report(n): source bytes of this entry read.
TEntryResult WriteContents(TOutput& output, const TPackEntry& entry, const AesKey256& key,
                           const std::function<void(std::int64_t)>& report) {
  const std::int64_t size = SizeOf(entry.Source);
  const std::int64_t start = output.Position();
  std::vector<std::uint8_t> chunk;
  TEntryResult r;
  r.Header.UnpackedSize = static_cast<std::int32_t>(size);
  // An empty file skips compression and ends below with all sizes 0.
  if (size > 0) {
    TSource source(entry.Source, size);
    TEncryptedContents sink(output, key);
    TDeflater deflater;
    for (std::size_t got; (got = source.Read(chunk)) > 0;) {
      // Done() already includes this chunk, so finish is true exactly for the last one.
      deflater.Feed(chunk.data(), got, source.Done() == size, sink);
      report(source.Done());
    }
    const std::int64_t packed = sink.Finish();
    // Compares lengths before the fill. A 100-byte file deflated to 90 is kept, with PackedSize 90
    // and StoredSize 96; at 100 or more it is written plain, with 100 and 112.
    if (packed < size) {
      r.Packed = true;
      r.Header.PackedSize = static_cast<std::int32_t>(packed);
      r.Header.StoredSize = static_cast<std::int32_t>(output.Position() - start);
      return r;
    }
    // The plain copy overwrites the failed attempt. The file is read again and a new sink starts a
    // new cipher chain, so progress for this entry begins again from 0.
    output.SeekTo(start);
  }
  TSource source(entry.Source, size);
  TEncryptedContents sink(output, key);
  for (std::size_t got; (got = source.Read(chunk)) > 0;) {
    sink.Put(chunk.data(), got);
    report(source.Done());
  }
  r.Header.PackedSize = static_cast<std::int32_t>(sink.Finish());
  // Taken after Finish, which writes the last blocks; the difference therefore includes the fill.
  r.Header.StoredSize = static_cast<std::int32_t>(output.Position() - start);
  return r;
}

std::string Le32(std::int32_t value) {
  std::string bytes(4, '\0');
  WriteLe32(reinterpret_cast<std::uint8_t*>(&bytes[0]), value);
  return bytes;
}

}  // namespace

// Also serves as an early check, since SizeOf throws for a file that is unreadable or too large.
std::int64_t TotalInputBytes(const std::vector<TPackEntry>& entries) {
  std::int64_t total = 0;
  for (const TPackEntry& e : entries) total += SizeOf(e.Source);
  return total;
}

TPackSummary WritePackage(const TPackJob& job, const TOutputPlace& place) {
  TSideFile part(place, "part");
  const TPackSummary summary = WritePackageInto(job, part);
  // Catches a signal that came after the last block was written, while the output's name is still
  // untouched.
  StopIfInterrupted("the package");
  part.BecomeOutput();
  return summary;
}

TPackSummary WritePackageInto(const TPackJob& job, TSideFile& file) {
  TPackSummary summary;
  const AesKey256 key = MakeAesKey(job.DecodedPassword);
  const std::string decryptor = WithoutSignature(job.DecryptorImage);
  TOutput output(file);
  output.Write(decryptor);
  if (job.AlignForSigning) {
    // The trailer is encoded here just for its length, before BodySize and Digest are set, so its
    // length must not depend on them. The check after the real trailer confirms the alignment.
    output.Write(std::string(
        SigningFiller(decryptor.size(), job.Entries.size(), EncodeTrailer(job.Trailer).size()), '\0'));
  }
  // Taken after the filler: BodySize covers the count and the entries, not the decryptor or the
  // filler.
  const std::int64_t bodyStart = output.Position();
  output.Write(Le32(static_cast<std::int32_t>(job.Entries.size())));

  std::int64_t done = 0;
  for (const TPackEntry& entry : job.Entries) {
    const std::int64_t headerAt = output.Position();
    SdfEntryHeader header;
    header.RunAfterExtract = entry.RunAfterExtract ? 1 : 0;
    // Encrypted once and used for both prefixes, which must have the same length, or the second
    // would run into the contents.
    const std::string nameCipher = EncryptBlocks(NameBlockPlain(entry.StoredName), key);
    output.Write(EncodeEntryPrefix(header, nameCipher));  // sizes follow once known

    const TEntryResult r = WriteContents(output, entry, key, [&](std::int64_t entryDone) {
      // Adds the entries already finished: halfway through a 50-byte file that follows one of 100
      // bytes, 125 is reported.
      if (job.Progress) job.Progress(done + entryDone);
    });
    done += r.Header.UnpackedSize;
    summary.PackedEntries += r.Packed ? 1 : 0;
    header.PackedSize = r.Header.PackedSize;
    header.UnpackedSize = r.Header.UnpackedSize;
    header.StoredSize = r.Header.StoredSize;
    const std::int64_t end = output.Position();
    if (end - bodyStart > kMaxSize) throw EPackError("the body would be over the 32-bit body size");
    output.SeekTo(headerAt);
    output.Write(EncodeEntryPrefix(header, nameCipher));
    // Without this the next entry would overwrite the contents just written.
    output.SeekTo(end);
  }

  // A copy, because the job is const and the body size is known only now.
  SdfTrailerContents trailer = job.Trailer;
  trailer.BodySize = static_cast<std::int32_t>(output.Position() - bodyStart);
  trailer.Digest = ComputePasswordDigest(job.DecodedPassword);
  output.Write(EncodeTrailer(trailer));
  if (job.AlignForSigning && output.Position() % 8 != 0) {
    throw EPackError("the file to sign does not end on an 8-byte boundary");
  }
  summary.BodySize = trailer.BodySize;
  summary.FileSize = output.Position();
  summary.InputBytes = done;
  output.Finish();
  return summary;
}

}  // namespace sdf::tools
