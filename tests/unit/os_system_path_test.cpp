// Paths from the user's system that Windows-1252 cannot spell (os/native_path.h): natively
// through os/posix, and under Wine through os/win32's wide calls. Each is made, opened, found
// and removed where the system spells it, and stored names joined behind it are translated.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/file.h"
#include "os/folder_chain.h"
#include "os/native_path.h"
#include "os/system.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using sdf::test::ReadContents;

namespace {

// U+03A9 and U+4E2D: no byte of Windows-1252 holds them.
const char kOmega[] = "\xCE\xA9";
const char kZhong[] = "\xE4\xB8\xAD";

class SystemPathTest : public testing::Test {
 protected:
  // A folder below the test's own, named by the system's spelling name.
  std::string ProgramPathOfFolder(const std::string& name) {
    native_ = folder_.Path() / fs::u8path(name);
    std::string program;
    EXPECT_TRUE(os::ProgramPathOfNative(native_.u8string(), program));
    return program;
  }

  sdf::test::TempFolder folder_{"sdf_syspath"};
  fs::path native_;
};

TEST_F(SystemPathTest, AFolderOutsideWindows1252IsMadeAndUsedWhereTheSystemSpellsIt) {
  for (const std::string& name : {std::string(kOmega) + " Ordner", std::string(kZhong)}) {
    SCOPED_TRACE(name);
    const std::string folder = ProgramPathOfFolder(name);
    // A stored name behind it is Windows-1252: "\xFC" is u with diaeresis.
    const std::string file = folder + "\\sub\\deeper\\Gr\xFC\xDF" "e.txt";
    ASSERT_TRUE(os::CreateFolders(folder + "\\sub\\deeper"));
    EXPECT_TRUE(fs::is_directory(native_ / "sub" / "deeper"));
    EXPECT_TRUE(os::FolderExists(folder));
    EXPECT_FALSE(os::IsLink(folder));
    EXPECT_GT(os::FreeSpace(folder), 0);

    const os::FileHandle handle = os::FileOpen(file, os::ModeCreate);
    ASSERT_NE(handle, os::kInvalidHandle);
    EXPECT_EQ(os::FileWrite(handle, "abc", 3), 3);
    os::FileClose(handle);
    const fs::path onDisk = native_ / "sub" / "deeper" / fs::u8path("Gr\xC3\xBC\xC3\x9F" "e.txt");
    EXPECT_EQ(ReadContents(onDisk), "abc");
    EXPECT_TRUE(os::FileExists(file));
    EXPECT_TRUE(fs::equivalent(fs::u8path(os::NativeText(file)), onDisk));

    EXPECT_TRUE(os::EmptyFolder(folder));
    EXPECT_TRUE(fs::is_directory(native_));
    EXPECT_TRUE(fs::is_empty(native_));
    // Nothing was made under another spelling beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
    fs::remove_all(native_);
  }
}

TEST_F(SystemPathTest, FolderChainKeepsAPathFromTheSystemWhole) {
  const std::string folder = ProgramPathOfFolder(kOmega);
  const std::vector<std::string> chain = os::FolderChain(folder + "\\a\\b");
  ASSERT_GE(chain.size(), 3u);
  EXPECT_EQ(chain[chain.size() - 3], folder);
  EXPECT_EQ(chain[chain.size() - 2], folder + "\\a");
  EXPECT_EQ(chain.back(), folder + "\\a\\b");
  // Every folder above it is the system's too, outermost first.
  for (std::size_t i = 0; i + 3 < chain.size(); ++i) {
    EXPECT_TRUE(os::FolderExists(chain[i])) << os::NativeText(chain[i]);
  }
}

TEST_F(SystemPathTest, AnUnclosedPrefixNamesNoFile) {
  const std::string folder = ProgramPathOfFolder(kOmega);
  const std::string cut = folder.substr(0, folder.size() - 1);  // its closing mark gone
  EXPECT_FALSE(os::CreateFolders(cut + "\\x"));
  EXPECT_EQ(os::FileOpen(cut + "\\x", os::ModeCreate), os::kInvalidHandle);
  EXPECT_TRUE(os::FolderChain(cut + "\\x").empty());
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

}  // namespace
