/*
 * Streams a decryptor image and a set of encrypted entries into one output file and closes it with
 * a trailer. WritePackageToHandle lays the parts down in order: decryptor, optional filler, entry
 * count, entries, trailer. PipeChunks hands the source chunks to TEntryWriter, which sends its
 * bytes through TEncryptedContents to the shared TOutput. An entry's sizes are known only after
 * its contents are out, so the writer seeks back to fill in the prefix and then returns to the
 * end, on which the next entry and the body size rely.
 */
#include "packing/writer.h"

#include <zlib.h>

#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "common/interrupt.h"
#include "crypto/password.h"
#include "os/error.h"
#include "package/failure.h"
#include "packing/chunk_deflate.h"
#include "packing/chunk_pipeline.h"
#include "packing/cipher.h"
#include "packing/signing.h"
#include "packing/source_file.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMaxSize = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kChunk = 1 << 20;

// The package in its side file, which may be written over and cut back (an entry found not
// to shrink is written again in place). Every block first asks whether a signal came.
class TOutput {
 public:
  TOutput(os::FileHandle file, const std::string& what) : file_(file), what_(what) {}
  void Write(const void* bytes, std::size_t count) {
    StopIfInterrupted(kWhat);
    // Checked before the bytes go out: this keeps the position, and the casts of it and of count,
    // within 32 bits.
    if (position_ + static_cast<std::int64_t>(count) > kMaxSize) {
      throw EPackError("the package file would be over 2 GiB");
    }
    if (os::FileWrite(file_, bytes, static_cast<std::int32_t>(count)) !=
        static_cast<std::int32_t>(count)) {
      Fail();
    }
    position_ += static_cast<std::int64_t>(count);
  }
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  void SeekTo(std::int64_t position) {
    if (os::FileSeek(file_, static_cast<std::int32_t>(position), os::SeekBegin) != position) Fail();
    position_ = position;
  }
  std::int64_t Position() const { return position_; }
  // A rewritten entry can leave old bytes past the package's end.
  void Finish() {
    if (!os::FileSetEnd(file_)) Fail();
  }

 private:
  static constexpr const char* kWhat = "the package";
  [[noreturn]] void Fail() {
    const int code = os::LastErrorCode();
    throw EFailure(os::IsDiskFull(code) ? FailureKind::DiskFull : FailureKind::Io,
                   "cannot write " + what_ + ": " + os::ErrorText(code), code);
  }

  os::FileHandle file_;
  std::string what_;
  // Counted here and never asked of the file, so the handle must come in standing at its start.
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
    // The chain takes whole 16-byte blocks, so up to 15 bytes wait for the next call: of 1048581
    // bytes gathered, 1048576 go out and 5 stay.
    if (buffer_.size() >= kChunk) Flush(buffer_.size() / 16 * 16);
  }
  // Bytes put so far.
  std::int64_t Bytes() const { return bytes_; }
  // The data's length before the fill.
  std::int64_t Finish() {
    // Rounds up to a whole block: 20 bytes become 32 with 12 zeros, while 32 stay 32 and an empty
    // entry stays empty. bytes_ does not count the fill, so the caller still gets 20.
    buffer_.resize((buffer_.size() + 15) / 16 * 16, 0);
    Flush(buffer_.size());
    return bytes_;
  }

 private:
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

// Takes the entries' chunks in order and writes each entry: its prefix, then its contents
// deflated, or as they are when that is no shorter (only the sizes tell the two apart), then
// the prefix again with the sizes now known.
class TEntryWriter {
 public:
  TEntryWriter(TOutput& output, const AesKey256& key, const TPackJob& job)
      : output_(output), key_(key), job_(job) {}

  void Take(TChunk& chunk) {
    if (chunk.First) Begin(chunk);
    switch (mode_) {
      case Mode::Stored:
        sink_->Put(chunk.Data.data(), chunk.Data.size());
        break;
      case Mode::Packed:
        sink_->Put(chunk.Deflated.data(), chunk.Deflated.size());
        // Each chunk brings its own Adler-32. Combining them needs the chunks in file order and
        // the length of the source bytes, not of the deflated ones.
        adler_ = chunk.First ? chunk.Adler
                             : static_cast<std::uint32_t>(adler32_combine(
                                   adler_, chunk.Adler, static_cast<z_off_t>(chunk.Data.size())));
        // Past the entry's size it cannot win: the rest is not deflated.
        if (!chunk.Last && sink_->Bytes() >= chunk.EntrySize) {
          mode_ = Mode::Dropped;
          chunk.EntryDropped->store(true);
        }
        break;
      case Mode::Dropped:
        break;
    }
    entryDone_ += static_cast<std::int64_t>(chunk.Data.size());
    if (chunk.Last) End(chunk);
    if (job_.Progress) job_.Progress(done_ + entryDone_);
  }

  std::int64_t Done() const { return done_; }
  int PackedEntries() const { return packedEntries_; }

 private:
  enum class Mode { Stored, Packed, Dropped };

  void Begin(const TChunk& chunk) {
    const TPackEntry& entry = job_.Entries[chunk.Entry];
    headerAt_ = output_.Position();
    nameCipher_ = EncryptBlocks(NameBlockPlain(entry.StoredName), key_);
    output_.Write(EncodeEntryPrefix(SdfEntryHeader{}, nameCipher_));  // sizes follow once known
    start_ = output_.Position();
    entryDone_ = 0;
    // A new sink for each entry starts the cipher chain afresh, so an entry can be decrypted
    // without the ones before it.
    sink_.emplace(output_, key_);
    // Decided on the first chunk for the whole entry. An empty entry is stored, since the zlib
    // wrapper alone would be longer.
    const bool stored = job_.Level == 0 || chunk.EntrySize == 0 || chunk.Incompressible;
    mode_ = stored ? Mode::Stored : Mode::Packed;
    if (!stored) {
      const auto header = ZlibHeader(job_.Level);
      sink_->Put(header.data(), header.size());
    }
  }

  void End(const TChunk& chunk) {
    SdfEntryHeader header;
    header.RunAfterExtract = job_.Entries[chunk.Entry].RunAfterExtract ? 1 : 0;
    header.UnpackedSize = static_cast<std::int32_t>(chunk.EntrySize);
    if (mode_ == Mode::Packed) {
      const auto trailer = ZlibTrailer(adler_);
      sink_->Put(trailer.data(), trailer.size());
      header.PackedSize = static_cast<std::int32_t>(sink_->Finish());
      // Compares the length before the fill, zlib wrapper included: 100 source bytes deflated to
      // 94, plus 2 of header and 4 of trailer, make 100, which is no gain, so the entry is stored.
      if (header.PackedSize < chunk.EntrySize) {
        ++packedEntries_;
      } else {
        mode_ = Mode::Dropped;
      }
    }
    if (mode_ == Mode::Dropped) {
      // Written again as it is: from memory when it was one chunk, else from its file.
      output_.SeekTo(start_);
      // Replacing the sink drops its waiting bytes and restarts the chain and the byte count;
      // going on with the old one would chain the stored bytes to the discarded ones.
      sink_.emplace(output_, key_);
      if (chunk.First) {
        sink_->Put(chunk.Data.data(), chunk.Data.size());
      } else {
        TSource source(job_.Entries[chunk.Entry].Source, chunk.EntrySize);
        std::vector<std::uint8_t> bytes;
        while (source.Read(bytes, kChunk) > 0) sink_->Put(bytes.data(), bytes.size());
      }
      mode_ = Mode::Stored;
    }
    // A stored entry of 1000 bytes gets 1000 as packed and unpacked size and 1008 as stored size;
    // one packed to 305 bytes gets 305, 1000 and 320.
    if (mode_ == Mode::Stored) header.PackedSize = static_cast<std::int32_t>(sink_->Finish());
    sink_.reset();
    // After a rewrite this can lie before the end of the old packed bytes; the next entry writes
    // over them, or TOutput::Finish cuts them off.
    const std::int64_t end = output_.Position();
    header.StoredSize = static_cast<std::int32_t>(end - start_);
    output_.SeekTo(headerAt_);
    output_.Write(EncodeEntryPrefix(header, nameCipher_));
    output_.SeekTo(end);
    done_ += chunk.EntrySize;
    entryDone_ = 0;
  }

  TOutput& output_;
  const AesKey256& key_;
  const TPackJob& job_;
  std::optional<TEncryptedContents> sink_;
  std::string nameCipher_;
  Mode mode_ = Mode::Stored;
  std::int64_t headerAt_ = 0, start_ = 0;
  std::uint32_t adler_ = 1;
  std::int64_t done_ = 0, entryDone_ = 0;
  int packedEntries_ = 0;
};

std::string Le32(std::int32_t value) {
  std::string bytes(4, '\0');
  WriteLe32(reinterpret_cast<std::uint8_t*>(&bytes[0]), value);
  return bytes;
}

}  // namespace

std::int64_t TotalInputBytes(const std::vector<TPackEntry>& entries) {
  std::int64_t total = 0;
  for (const TPackEntry& e : entries) total += SizeOf(e.Source);
  return total;
}

TPackSummary WritePackage(const TPackJob& job, const TOutputPlace& place) {
  TSideFile part(place, "part");
  const TPackSummary summary = WritePackageInto(job, part);
  // The last chance to stop: a signal that came after the final block would otherwise still let
  // the new package replace an older one.
  StopIfInterrupted("the package");
  part.BecomeOutput();
  return summary;
}

TPackSummary WritePackageInto(const TPackJob& job, TSideFile& file) {
  const TPackSummary summary = WritePackageToHandle(job, file.Handle(), file.NativePath());
  file.Close();
  return summary;
}

TPackSummary WritePackageToHandle(const TPackJob& job, os::FileHandle file, const std::string& what) {
  TPackSummary summary;
  const AesKey256 key = MakeAesKey(job.DecodedPassword);
  const std::string decryptor = WithoutSignature(job.DecryptorImage);
  TOutput output(file, what);
  output.Write(decryptor);
  if (job.AlignForSigning) {
    // SigningFiller gets no entry sizes: contents come in 16-byte blocks and so cannot shift an
    // 8-byte boundary. The trailer is measured before its digest and body size are set, so neither
    // may change its encoded length.
    output.Write(std::string(
        SigningFiller(decryptor.size(), job.Entries.size(), EncodeTrailer(job.Trailer).size()), '\0'));
  }
  // The body size counts from here: it takes in the entry count and the entries, but not the
  // decryptor, the filler or the trailer.
  const std::int64_t bodyStart = output.Position();
  output.Write(Le32(static_cast<std::int32_t>(job.Entries.size())));

  TEntryWriter entries(output, key, job);
  PipeChunks(job.Entries, TCompression{job.Level, job.Threads}, [&](TChunk& chunk) {
    entries.Take(chunk);
    if (output.Position() - bodyStart > kMaxSize) {
      throw EPackError("the body would be over the 32-bit body size");
    }
  });

  SdfTrailerContents trailer = job.Trailer;
  trailer.BodySize = static_cast<std::int32_t>(output.Position() - bodyStart);
  trailer.Digest = ComputePasswordDigest(job.DecodedPassword);
  output.Write(EncodeTrailer(trailer));
  if (job.AlignForSigning && output.Position() % 8 != 0) {
    throw EPackError("the file to sign does not end on an 8-byte boundary");
  }
  summary.BodySize = trailer.BodySize;
  summary.FileSize = output.Position();
  summary.InputBytes = entries.Done();
  summary.PackedEntries = entries.PackedEntries();
  output.Finish();
  return summary;
}

}  // namespace sdf::tools
