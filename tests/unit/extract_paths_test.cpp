// The path routines of the run: the folder and name parts, which stored names are safe, where
// an entry's file goes, and the temporary folders, on the real file system.
#include <gtest/gtest.h>

#include <string>

#include "extract/paths.h"
#include "os/system.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

TEST(PathPartsTest, SplitAtTheLastBackslashOrColon) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\data\\sub\\report.txt", "C:\\data\\sub\\", "report.txt"},
      {"C:\\report.txt", "C:\\", "report.txt"},
      {"report.txt", "", "report.txt"},
      {"D:x", "D:", "x"},
      {"C:\\a:stream", "C:\\a:", "stream"},
      {"C:\\data\\", "C:\\data\\", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(NamePart(c.path), c.name) << c.path;
  }
}

TEST(SafeStoredNameTest, AcceptsADriveRootFollowedByPlainComponents) {
  for (const char* name : {"C:\\report.txt", "c:\\data\\sub\\report.txt", "Z:\\a\\b\\c\\d.e.f",
                           "C:/data/report.txt", "C:\\Gr\xFC\xDF" "e\\\xC4rger.txt",
                           "C:\\CONSOLE.txt", "C:\\con1", "C:\\.profile", "C:\\a b\\c",
                           "C:\\COM10", "C:\\LPT", "report.txt", "D:x"}) {
    EXPECT_TRUE(IsSafeStoredName(name)) << name;
  }
}

TEST(SafeStoredNameTest, RefusesEveryFormThatCouldLeaveTheDestination) {
  const char* const names[] = {
      // no drive root
      "..\\x", "\\x", "\\\\server\\share\\x", "\\\\?\\C:\\x", "\\\\.\\C:\\x",
      "//server/share/x", "1:\\x", "..", "C:..", "nul", "D:con.txt", "C:", "C:\\", "",
      // parents, empty and dot components, with either separator
      "C:\\a\\..\\..\\x", "C:\\..", "C:\\a/../../x", "C:\\a\\.\\b", "C:\\a\\\\b", "C:\\a\\",
      "C:\\\\server\\x", "C:\\a\\...\\x",
      // a second colon: alternate data streams (a forged download mark), another drive
      "C:\\a:stream", "C:\\a\\b.txt::$DATA", "C:\\a.txt:Zone.Identifier", "C:\\a\\D:\\x",
      // devices, in any case, with an extension or trailing dots and blanks
      "C:\\CON", "C:\\nul.txt", "C:\\a\\Aux", "C:\\prn.tar.gz", "C:\\COM1", "C:\\com9.log",
      "C:\\LPT1", "C:\\lpt9.txt", "C:\\nul .txt", "C:\\Con..txt", "C:\\CONIN$", "C:\\conout$",
      "C:\\COM\xB9", "C:\\COM0", "C:\\a\\LPT0.x",
      // names Windows would strip or cannot hold
      "C:\\a.", "C:\\a ", "C:\\a\\b. \\c", "C:\\a\x01" "b", "C:\\tab\there", "C:\\a?b",
      "C:\\a*b", "C:\\a<b", "C:\\a>b", "C:\\a|b", "C:\\a\"b",
  };
  for (const char* name : names) EXPECT_FALSE(IsSafeStoredName(name)) << name;
}

// Up to Windows' bound on a path and on one name, and not one character more.
TEST(SafeStoredNameTest, RefusesNamesNoWindowsFolderCouldHold) {
  const auto deep = [](std::size_t length) {
    std::string name = "C:";
    while (name.size() + 2 <= length) name += "\\d";
    return name + std::string(length - name.size(), 'x');
  };
  const std::string longest = "C:\\" + std::string(kMaxComponent, 'x');
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {deep(kMaxStoredName), true},
      {deep(kMaxStoredName + 1), false},
      {longest, true},
      {longest + "x", false},
      {"C:\\a\\" + std::string(kMaxComponent + 1, 'x') + "\\b.txt", false},
      {std::string(kMaxComponent + 1, 'x'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeStoredName(c.name), c.safe) << c.name.size() << ": " << c.name.substr(0, 40);
  }
}

class PathFolderTest : public testing::Test {
 protected:
  TempFolder root_;
  std::string Dest() const { return ProgramPathOf(root_.Path() / "out"); }
};

TEST_F(PathFolderTest, OutputPathReplacesTheDriveRootAndMakesTheFolders) {
  const struct {
    const char* name;
    const char* relative;  // under the destination
  } cases[] = {
      {"C:\\data\\sub\\report.txt", "data\\sub\\report.txt"},
      {"C:\\report.txt", "report.txt"},
      {"report.txt", "report.txt"},
      {"C:/tree/leaf.txt", "tree\\leaf.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputPath(Dest(), c.name), Dest() + "\\" + c.relative) << c.name;
  }
  // The computation alone touches no disk; building the path makes its folders.
  EXPECT_FALSE(fs::exists(root_.Path() / "out"));
  for (const auto& c : cases) {
    EXPECT_EQ(BuildOutputPath(Dest(), c.name), Dest() + "\\" + c.relative) << c.name;
    EXPECT_EQ(BuildOutputPath(Dest() + "\\", c.name), Dest() + "\\" + c.relative) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(root_.Path() / "out" / "data" / "sub"));
  EXPECT_TRUE(fs::is_directory(root_.Path() / "out" / "tree"));
  EXPECT_TRUE(os::FolderExists(Dest() + "\\data"));
  EXPECT_FALSE(os::FolderExists(Dest() + "\\report.txt"));
}

TEST_F(PathFolderTest, SetupFolderAndTemporaryFilesLieInTheUsersTemporaryFolder) {
  const fs::path temp = root_.Path() / "tmp";
  ScopedTempFolder redirect(temp);
  const std::string tempFolder = ProgramPathOf(temp) + "\\";
  ASSERT_EQ(os::TempFolder(), tempFolder);

  EXPECT_EQ(SetupTempDir(), tempFolder + "sfd_inst\\");
  EXPECT_TRUE(fs::is_directory(temp / "sfd_inst"));

  const std::string raw = TempFileName("raw");
  ASSERT_EQ(FolderPart(raw), tempFolder);
  EXPECT_EQ(NamePart(raw).substr(0, 3), "raw");
  EXPECT_TRUE(fs::is_regular_file(temp / NamePart(raw)));
  EXPECT_NE(TempFileName("raw"), raw);
}

TEST_F(PathFolderTest, SetupFolderAndTemporaryFilesFailWhereNothingCanBeMade) {
  // A temporary "folder" that is a file: nothing can be made under it.
  const fs::path blocker = root_.Path() / "blocker";
  WriteContents(blocker, "x");
  ScopedTempFolder redirect(blocker, /*create=*/false);
  EXPECT_EQ(SetupTempDir(), "");
  EXPECT_EQ(TempFileName("raw"), "");
  std::string path = "left over";
  EXPECT_EQ(os::CreateOpenTempFile("raw", path), os::kInvalidHandle);
  EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace sdf::test
