#include "crypto/cbc_stream.h"

#include <algorithm>
#include <cstring>

namespace sdf {
namespace {
constexpr std::int32_t kChunk = 64 * 1024;  // whole blocks; small enough to stay in cache
}  // namespace

struct TCbcDecryptionStream::State {
  State(TStream& source, std::int32_t length, const AesKey256& key, const AesBlock& iv,
        AesPath path)
      : source(source), length(length), chain(iv), path(path) {
    AesExpandDecryptionKey(key, schedule);
  }

  // Reads and decrypts bytes (whole blocks) of cipher text into out.
  void Fill(std::uint8_t* out, std::int32_t bytes) {
    const std::int32_t got = std::max(source.ReadData(out, bytes), 0);
    AesDecryptCbc(schedule, out, out, static_cast<std::size_t>(got / 16), chain, path);
    cipherRead += got;
    if (got < bytes) {
      failed = true;
      throw EAESError("Stream read error");
    }
  }

  TStream& source;
  const std::int32_t length;
  AesDecryptionSchedule schedule;
  AesBlock chain;
  const AesPath path;
  std::int32_t cipherRead = 0;
  std::int32_t position = 0;
  // One block for reads of fewer than 16 bytes; larger reads decrypt in the caller's buffer.
  std::uint8_t buffer[16] = {};
  std::int32_t bufferStart = 0;
  std::int32_t bufferEnd = 0;
  bool failed = false;
};

TCbcDecryptionStream::TCbcDecryptionStream(TStream& source, std::int32_t length,
                                           const AesKey256& key, const AesBlock& iv, AesPath path) {
  if (length < 0 || length % 16 != 0) throw EAESError("Invalid buffer size for decryption");
  state_ = std::make_unique<State>(source, length, key, iv, path);
}

TCbcDecryptionStream::~TCbcDecryptionStream() = default;

std::int32_t TCbcDecryptionStream::ReadData(void* buffer, std::int32_t count) {
  State& s = *state_;
  if (count <= 0) return 0;
  if (s.failed) throw EAESError("Stream read error");
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t total = 0;
  while (count > 0) {
    if (s.bufferStart < s.bufferEnd) {
      const std::int32_t n = std::min(count, s.bufferEnd - s.bufferStart);
      std::memcpy(out, s.buffer + s.bufferStart, static_cast<std::size_t>(n));
      s.bufferStart += n;
      out += n;
      count -= n;
      total += n;
      continue;
    }
    const std::int32_t cipherLeft = s.length - s.cipherRead;
    if (cipherLeft == 0) break;
    if (count >= 16) {
      // Fast path: whole blocks go straight into the caller's buffer, no copy.
      const std::int32_t n = std::min({count / 16 * 16, cipherLeft, kChunk});
      s.Fill(out, n);
      out += n;
      count -= n;
      total += n;
      continue;
    }
    s.Fill(s.buffer, 16);
    s.bufferStart = 0;
    s.bufferEnd = 16;
  }
  s.position += total;
  return total;
}

std::int32_t TCbcDecryptionStream::WriteData(const void*, std::int32_t) { return 0; }

std::int32_t TCbcDecryptionStream::SeekTo(std::int32_t offset, std::uint16_t origin) {
  const State& s = *state_;
  if ((origin == os::SeekBegin && offset == s.position) ||
      (origin == os::SeekCurrent && offset == 0))
    return s.position;
  // Answered without moving, so that Size (end, then back) works.
  if (origin == os::SeekEnd && offset == 0) return s.length;
  return -1;
}

}  // namespace sdf
