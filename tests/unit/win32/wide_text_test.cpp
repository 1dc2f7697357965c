// The wide texts the Windows backends hand the system: a command's parameters with the
// system's paths inside, and a path field's text as the user reads and writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "os/internal/native_prefix.h"
#include "os/native_path.h"
#include "os/system.h"
#include "os/win32/wide_path.h"

namespace {

const std::string kOmega = "\xCE\xA9";

TEST(WideTextTest, PathsTheSystemGaveStandAnywhereInACommandsParameters) {
  const std::string deep(250, 'd');
  const struct {
    std::string text;
    std::wstring wide;
  } cases[] = {
      {"/n,/e," + os::NativePrefix("C:/" + kOmega) + "\\", L"/n,/e,C:\\\u03A9\\"},
      {"/n,/e," + os::NativePrefix("C:/a/" + kOmega) + "\\sub\\", L"/n,/e,C:\\a\\\u03A9\\sub\\"},
      {"/n,/e,C:\\Gr\xFC\xDF" "e\\", L"/n,/e,C:\\Gr\u00FC\u00DFe\\"},
      {"/a," + os::NativePrefix("C:/" + kOmega) + " /b," + os::NativePrefix("D:/" + kOmega),
       L"/a,C:\\\u03A9 /b,D:\\\u03A9"},
      // A text, not a path: however long, never the long form of a path.
      {"/n,/e," + os::NativePrefix("C:/" + kOmega + "/" + deep) + "\\",
       L"/n,/e,C:\\\u03A9\\" + std::wstring(deep.begin(), deep.end()) + L"\\"},
      {"/n,/e,C:\\" + deep + "\\", L"/n,/e,C:\\" + std::wstring(deep.begin(), deep.end()) + L"\\"},
      {"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::wstring(os::WidePath::OfText(c.text).Get()), c.wide) << c.text;
  }
}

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
