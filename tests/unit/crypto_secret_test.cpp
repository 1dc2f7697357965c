// Secrets are cleared in memory, not only forgotten: the tests look at the bytes where the
// secret stood.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "crypto/sec_hash.h"
#include "crypto/secret.h"

namespace sdf {
namespace {

// Whether any four bytes of secret, as given or each group of four reversed (a word read
// big-endian and held little-endian, as the hash's schedule holds it), stand in [data, +size).
bool HoldsPartOf(const void* data, std::size_t size, const std::string& secret) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t at = 0; at + 4 <= secret.size(); ++at) {
    const std::string group = secret.substr(at, 4);
    const std::string reversed(group.rbegin(), group.rend());
    for (std::size_t i = 0; i + 4 <= size; ++i) {
      if (std::memcmp(bytes + i, group.data(), 4) == 0 ||
          std::memcmp(bytes + i, reversed.data(), 4) == 0) {
        return true;
      }
    }
  }
  return false;
}

TEST(SecretTest, AGuardedTextIsClearedOnEveryWayOut) {
  const std::string secret = "typed at the prompt, long enough to live on the heap";
  std::string normal = secret, thrown = secret;
  const char* normalBytes = normal.data();
  const char* thrownBytes = thrown.data();
  const std::size_t size = secret.size();
  { TWipeOnExit guard(normal); }
  try {
    TWipeOnExit guard(thrown);
    throw std::runtime_error("the run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(normal.empty());
  EXPECT_TRUE(thrown.empty());
  // Emptied, a text keeps its buffer: what stood there must be gone, not only out of reach.
  ASSERT_EQ(normal.data(), normalBytes);
  ASSERT_EQ(thrown.data(), thrownBytes);
  EXPECT_FALSE(HoldsPartOf(normalBytes, size, secret));
  EXPECT_FALSE(HoldsPartOf(thrownBytes, size, secret));
}

TEST(SecretTest, TheHashKeepsNothingOfThePasswordOnceTheDigestIsOut) {
  // One block and a part: the password passes through the block and the schedule twice.
  const std::string passwords[] = {"Kennwort!", std::string(70, 'x') + "Sommer2024"};
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    TSecHash hash;
    SecDigest digest{};
    hash.HashString(password, digest.data());
    EXPECT_FALSE(HoldsPartOf(&hash, sizeof hash, password));
  }
}

}  // namespace
}  // namespace sdf
