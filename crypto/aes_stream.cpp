// The stream loop. It moves large chunks, but every observable (bytes written, progress values
// and their order, errors, what the destination holds after one) is that of a loop that reads,
// decrypts and writes one 16-byte block at a time.
#include <algorithm>
#include <memory>

#include "crypto/aes.h"

namespace sdf {
namespace {

constexpr std::int32_t kChunk = 64 * 1024;
static_assert(kChunk % 16 == 0, "chunks hold whole blocks");

// Replays the per-block rule (after each block, a report once the bytes since the last one
// reach step) for a run of blocks at once: reports fall every blocksPerReport blocks.
class BlockProgress {
 public:
  BlockProgress(const AesProgressProc& progress, std::int32_t size)
      : progress_(progress), blocksPerReport_((std::max<std::int32_t>(size / 100, 1) + 15) / 16) {}

  void Advance(std::int32_t blocks) {
    while (blocks > 0) {
      const std::int32_t toReport = blocksPerReport_ - sinceReport_;
      if (blocks < toReport) {
        sinceReport_ += blocks;
        done_ += 16 * blocks;
        return;
      }
      blocks -= toReport;
      done_ += 16 * toReport;
      sinceReport_ = 0;
      if (progress_) progress_(done_);
    }
  }

 private:
  const AesProgressProc& progress_;
  const std::int32_t blocksPerReport_;
  std::int32_t done_ = 0;
  std::int32_t sinceReport_ = 0;  // blocks
};

// The loop proper, for a positive size of whole blocks.
void DecryptChunks(TStream& source, std::int32_t size, const AesDecryptionSchedule& schedule,
                   const AesProgressProc& progress, TStream& dest, const AesBlock& iv,
                   AesPath path) {
  const std::int32_t bufferSize = std::min(size, kChunk);
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bufferSize]);
  AesBlock chain = iv;
  BlockProgress blockProgress(progress, size);
  for (std::int32_t remaining = size; remaining > 0;) {
    const std::int32_t wanted = std::min(remaining, bufferSize);
    const std::int32_t got = std::max(source.ReadData(buffer.get(), wanted), 0);
    // Bytes of a short read beyond its last whole block are the block that failed.
    const std::int32_t whole = got / 16 * 16;
    AesDecryptCbc(schedule, buffer.get(), buffer.get(), static_cast<std::size_t>(whole / 16), chain,
                  path);
    const std::int32_t written = whole == 0 ? 0 : std::max(dest.WriteData(buffer.get(), whole), 0);
    blockProgress.Advance(std::min(written, whole) / 16);
    if (written < whole) throw EAESError("Stream write error");
    if (got < wanted) throw EAESError("Stream read error");
    remaining -= wanted;
  }
}

}  // namespace

void AesDecryptStreamExpanded(TStream& source, std::int32_t count,
                              const AesDecryptionSchedule& schedule,
                              const AesProgressProc& progress, TStream& dest, const AesBlock& iv,
                              AesPath path) {
  std::int32_t size;
  if (count != 0) {
    size = std::min(count, source.Size() - source.Position());
  } else {
    source.SetPosition(0);
    size = source.Size();
  }
  if (size == 0) return;
  // A stream that cannot tell its size (-1) lands here too.
  if (size % 16 != 0) throw EAESError("Invalid buffer size for decryption");
  if (size > 0) DecryptChunks(source, size, schedule, progress, dest, iv, path);
  if (progress) progress(size);
}

void AesDecryptStream(TStream& source, std::int32_t count, const AesKey256& key,
                      const AesProgressProc& progress, TStream& dest, const AesBlock& iv,
                      AesPath path) {
  AesDecryptionSchedule schedule;
  AesExpandDecryptionKey(key, schedule);
  if (progress) progress(0);
  AesDecryptStreamExpanded(source, count, schedule, progress, dest, iv, path);
}

AesKey256 MakeAesKey(const std::string& decodedPassword) {
  AesKey256 key{};
  std::copy_n(decodedPassword.begin(), std::min(decodedPassword.size(), key.size()), key.begin());
  return key;
}

}  // namespace sdf
