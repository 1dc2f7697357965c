// The wide texts the Windows backends hand the system: a path field's text as the user reads
// and writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "os/internal/native_prefix.h"
#include "os/native_path.h"
#include "os/system.h"
#include "os/win32/wide_path.h"

namespace {

const std::string kOmega = "\xCE\xA9";

// The path a call opens, whichever separator the system reads.
std::wstring Opened(const std::string& path) {
  std::wstring wide = os::WidePath(path).Get();
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

TEST(WideTextTest, AFieldShowsAPathAsTheSystemSpellsItAndTakesItBack) {
  const struct {
    std::string path, shown;
  } cases[] = {
      {os::NativePrefix("C:/" + kOmega) + "\\", "C:\\" + kOmega + "\\"},
      {os::NativePrefix("C:/" + kOmega) + "\\sub\\", "C:\\" + kOmega + "\\sub\\"},
      {"C:\\Gr\xFC\xDF" "e\\", "C:\\Gr\xC3\xBC\xC3\x9F" "e\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::ShownPath(c.path), c.shown) << c.path;
    std::string back;
    ASSERT_TRUE(os::ProgramPathOfNative(c.shown, back)) << c.shown;
    EXPECT_EQ(os::ShownPath(back), c.shown);
    EXPECT_EQ(Opened(os::WithBackslash(back)), Opened(c.path)) << c.shown;
  }
}

}  // namespace
