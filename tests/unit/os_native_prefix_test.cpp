// Paths the system gave, carried as native prefixes: where their folder ends, how the program's
// texts cut them, and how a folder takes a name behind it.
#include <gtest/gtest.h>

#include <string>

#include "os/internal/native_prefix.h"
#include "os/native_path.h"
#include "os/system.h"

namespace {

const std::string kOmega = "\xCE\xA9";  // outside Windows-1252

std::string Native(const std::string& path) { return os::NativePrefix(path); }

TEST(NativePrefixPartsTest, TheFolderOfAFileTheSystemNamedIsCutInsideItsPrefix) {
  const struct {
    std::string path, folder;
  } cases[] = {
      {Native("C:/" + kOmega + "/package.exe"), Native("C:/" + kOmega) + "\\"},
      {Native("C:/a/" + kOmega + "/b/package.exe"), Native("C:/a/" + kOmega + "/b") + "\\"},
      {Native("/home/" + kOmega + "/package.exe"), Native("/home/" + kOmega) + "\\"},
      {Native("//server/" + kOmega + "/package.exe"), Native("//server/" + kOmega) + "\\"},
      // Behind the prefix the program's own separators count, as in any program path.
      {Native("C:/" + kOmega) + "\\sub\\x.txt", Native("C:/" + kOmega) + "\\sub\\"},
      {Native("C:/" + kOmega) + "\\", Native("C:/" + kOmega) + "\\"},
      {Native("C:/" + kOmega) + "\\x:stream", Native("C:/" + kOmega) + "\\x:"},
      {Native("package.exe"), ""},
      {"\x01" "C:/" + kOmega + "/package.exe", ""},  // never closed: no path at all
      {"C:\\data\\package.exe", "C:\\data\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(os::FolderPart(c.path), c.folder) << c.path;
}

TEST(NativePrefixPartsTest, LeadingCharactersKeepThePrefixClosedAndItsCharactersWhole) {
  const std::string folder = Native("C:/" + kOmega + "/p.exe");  // 10 characters, 11 bytes
  const struct {
    std::string path;
    std::size_t count;
    std::string leading;
  } cases[] = {
      {folder, 4, Native("C:/" + kOmega)},
      {folder, 3, Native("C:/")},
      {folder, 9, Native("C:/" + kOmega + "/p.ex")},
      {folder, 10, folder},
      {folder, 255, folder},
      {Native("C:/" + kOmega) + "\\abc", 6, Native("C:/" + kOmega) + "\\a"},
      {Native("C:/" + kOmega) + "\\abc", 4, Native("C:/" + kOmega)},
      {"C:\\Gr\xFC\xDF" "e\\x", 5, "C:\\Gr"},
      {"C:\\x", 255, "C:\\x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::LeadingPath(c.path, c.count), c.leading) << c.path << " " << c.count;
  }
}

// How the program finds its folder from its file, its path's characters limited to 255: the
// folder stays one the system can open, cut where a plain path is cut.
TEST(NativePrefixPartsTest, ALongProgramPathIsCutToAFolderOfItsOwn) {
  std::string deep = "C:/" + kOmega;
  while (deep.size() < 300) deep += "/folder";
  const std::string folder = os::FolderPart(os::LeadingPath(Native(deep + "/package.exe"), 255));
  ASSERT_EQ(os::NativePrefixLength(folder), folder.size() - 1);
  EXPECT_EQ(folder.back(), '\\');
  const std::string kept = folder.substr(1, folder.size() - 3);
  EXPECT_EQ(deep.compare(0, kept.size(), kept), 0) << kept;
  EXPECT_EQ(deep[kept.size()], '/');
  EXPECT_LE(kept.size() - 1, 255u);  // Omega's two bytes are one character
  EXPECT_GT(kept.size() + 7, 255u);  // the last whole folder within the limit
}

TEST(NativePrefixPartsTest, AFolderTheUserWroteTakesNamesBehindOneSeparator) {
  EXPECT_EQ(os::WithBackslash(Native("C:/" + kOmega + "/")), Native("C:/" + kOmega) + "\\");
  EXPECT_EQ(os::WithBackslash(Native("C:/" + kOmega)), Native("C:/" + kOmega) + "\\");
  EXPECT_EQ(os::WithBackslash(Native("C:/" + kOmega) + "\\"), Native("C:/" + kOmega) + "\\");
  EXPECT_EQ(os::WithBackslash("C:\\data"), "C:\\data\\");
}

}  // namespace
