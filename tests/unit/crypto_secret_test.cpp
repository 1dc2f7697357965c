// A secret text under a wipe guard is cleared however its scope is left.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "crypto/secret.h"

namespace sdf {
namespace {

TEST(SecretTest, AGuardedTextIsClearedOnEveryWayOut) {
  std::string normal = "typed at the prompt", thrown = "read from a file";
  { TWipeOnExit guard(normal); }
  try {
    TWipeOnExit guard(thrown);
    throw std::runtime_error("the run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(normal.empty());
  EXPECT_TRUE(thrown.empty());
}

}  // namespace
}  // namespace sdf
