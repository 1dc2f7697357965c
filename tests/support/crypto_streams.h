// Helpers of the crypto tests: a reference CBC decryption, streams that run short on reading or
// writing, the cipher paths to run each test on, and a progress log. Bytes into and out of
// memory streams come from stream_bytes.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "streams/stream.h"
#include "tests/support/stream_bytes.h"

namespace sdf::test {

// CBC decryption of a whole buffer through the block-range call, as a reference for the loops.
inline std::string DecryptAll(const std::string& cipher, const AesKey256& key,
                              AesBlock chain = AesBlock{}) {
  AesDecryptionSchedule schedule;
  AesExpandDecryptionKey(key, schedule);
  std::string plain(cipher.size(), '\0');
  AesDecryptCbc(schedule, reinterpret_cast<const std::uint8_t*>(cipher.data()),
                reinterpret_cast<std::uint8_t*>(&plain[0]), cipher.size() / 16, chain);
  return plain;
}

// Tells its full size but hands out only the first readable bytes.
class ShortSource : public TMemoryStream {
 public:
  explicit ShortSource(std::int32_t readable) : readable_(readable) {}
  void SetReadable(std::int32_t readable) { readable_ = readable; }
  std::int32_t ReadData(void* buffer, std::int32_t count) override {
    const std::int32_t left = std::max(readable_ - Position(), 0);
    return TMemoryStream::ReadData(buffer, std::min(count, left));
  }

 private:
  std::int32_t readable_;
};

// Takes bytes up to a limit, like a disk that fills up.
class ShortSink : public TMemoryStream {
 public:
  explicit ShortSink(std::int32_t limit) : limit_(limit) {}
  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    const std::int32_t left = std::max(limit_ - Position(), 0);
    return left == 0 ? 0 : TMemoryStream::WriteData(buffer, std::min(count, left));
  }

 private:
  std::int32_t limit_;
};

// Whether an explicitly chosen path really runs here (instead of falling back).
inline bool PathAvailable(AesPath path) {
  if (path == AesPath::Instructions) return AesInstructionsAvailable();
  if (path == AesPath::WideInstructions) return AesWideInstructionsAvailable();
  return true;
}

inline const char* PathName(AesPath path) {
  switch (path) {
    case AesPath::Table:
      return "Table";
    case AesPath::Instructions:
      return "Instructions";
    case AesPath::WideInstructions:
      return "WideInstructions";
    default:
      return "Auto";
  }
}

// Tests run once per cipher path; a path the processor lacks is skipped, not faked.
class AesPathTest : public ::testing::TestWithParam<AesPath> {
 protected:
  void SetUp() override {
    if (!PathAvailable(GetParam())) GTEST_SKIP() << "the processor lacks these instructions";
  }
};

#define SDF_INSTANTIATE_FOR_EVERY_AES_PATH(Suite)                                          \
  INSTANTIATE_TEST_SUITE_P(                                                                \
      Paths, Suite,                                                                        \
      ::testing::Values(AesPath::Table, AesPath::Instructions, AesPath::WideInstructions), \
      [](const ::testing::TestParamInfo<AesPath>& info) { return PathName(info.param); })

struct ProgressLog {
  std::vector<std::int32_t> values;
  AesProgressProc Proc() {
    return [this](std::int32_t done) { values.push_back(done); };
  }
};

}  // namespace sdf::test
