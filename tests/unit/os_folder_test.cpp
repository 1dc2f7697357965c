// os::Folder against the real file system: natively through os/posix, under Wine through
// os/win32. Under Wine only links to folders can be planted (Unix ones); the cases with links
// to files skip there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/file.h"
#include "os/folder.h"
#include "tests/support/folder_link.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using sdf::test::ReadContents;
using sdf::test::WriteContents;

namespace {

class FolderTest : public testing::Test {
 protected:
  fs::path root() const { return temp_.Path(); }
  os::Folder OpenRoot() const { return os::Folder::Open(temp_.ProgramPath("")); }
  bool LinksCanBePlanted() const {
    std::error_code error;
    fs::create_directory_symlink(root(), root() / "probe-link", error);
    fs::remove(root() / "probe-link");
    return !error;
  }
  // A new file made through folder, holding bytes.
  static bool MakeFile(const os::Folder& folder, const std::string& name, const std::string& bytes) {
    const os::FileHandle file = folder.CreateNew(name);
    if (file == os::kInvalidHandle) return false;
    const bool written = os::FileWrite(file, bytes.data(), static_cast<std::int32_t>(bytes.size())) ==
                         static_cast<std::int32_t>(bytes.size());
    os::FileClose(file);
    return written;
  }

  sdf::test::TempFolder temp_{"sdf_folder"};
};

TEST_F(FolderTest, MakesFoldersAndFilesOnlyWhereNothingStands) {
  WriteContents(root() / "old.txt", "previous");
  const os::Folder top = OpenRoot();
  ASSERT_TRUE(top.IsOpen());
  EXPECT_FALSE(top.Child("sub", false).IsOpen());
  const os::Folder sub = top.Child("sub", true);
  ASSERT_TRUE(sub.IsOpen());
  EXPECT_EQ(sub.Path(), top.Path() + "sub\\");
  EXPECT_TRUE(top.Child("sub", true).IsOpen());  // a folder that stands is opened as it is
  EXPECT_TRUE(MakeFile(sub, "new.txt", "abc"));
  EXPECT_EQ(ReadContents(root() / "sub" / "new.txt"), "abc");

  for (const char* taken : {"old.txt", "sub"}) {
    EXPECT_EQ(top.CreateNew(taken), os::kInvalidHandle) << taken;
  }
  EXPECT_FALSE(top.Child("old.txt", true).IsOpen());  // a file where a folder must go
  EXPECT_EQ(ReadContents(root() / "old.txt"), "previous");
  EXPECT_EQ(top.Look("old.txt"), os::NameKind::File);
  EXPECT_EQ(top.Look("sub"), os::NameKind::Folder);
  EXPECT_EQ(top.Look("missing"), os::NameKind::None);
}

TEST_F(FolderTest, RenamesReplacingOnlyWhenAsked) {
  const os::Folder top = OpenRoot();
  WriteContents(root() / "target.txt", "the user's");
  ASSERT_TRUE(MakeFile(top, "part.tmp", "complete"));
  EXPECT_FALSE(top.Rename("part.tmp", "target.txt", false));
  EXPECT_EQ(ReadContents(root() / "target.txt"), "the user's");
  EXPECT_EQ(ReadContents(root() / "part.tmp"), "complete");
  EXPECT_TRUE(top.Rename("part.tmp", "fresh.txt", false));
  EXPECT_EQ(ReadContents(root() / "fresh.txt"), "complete");
  EXPECT_FALSE(fs::exists(root() / "part.tmp"));
  EXPECT_TRUE(top.Rename("fresh.txt", "target.txt", true));
  EXPECT_EQ(ReadContents(root() / "target.txt"), "complete");
  EXPECT_TRUE(top.Remove("target.txt"));
  EXPECT_FALSE(fs::exists(root() / "target.txt"));
}

TEST_F(FolderTest, NeverGoesThroughALink) {
  if (!LinksCanBePlanted()) GTEST_SKIP() << "no links here";
  const fs::path outside = root() / "outside";
  fs::create_directories(outside / "deep");
  WriteContents(outside / "victim.txt", "untouched");
  fs::create_directory(root() / "dest");
  fs::create_directory_symlink(outside, root() / "dest" / "folder-link");
  fs::create_symlink(outside / "victim.txt", root() / "dest" / "file-link");
  fs::create_symlink(outside / "new.txt", root() / "dest" / "dangling");

  const os::Folder dest = os::Folder::Open(temp_.ProgramPath("dest"));
  ASSERT_TRUE(dest.IsOpen());
  EXPECT_EQ(dest.Look("folder-link"), os::NameKind::Link);
  for (bool create : {false, true}) EXPECT_FALSE(dest.Child("folder-link", create).IsOpen());
  for (const char* link : {"file-link", "dangling"}) {
    EXPECT_EQ(dest.CreateNew(link), os::kInvalidHandle) << link;
  }
  // Replacing a link replaces the name, not what it leads to.
  ASSERT_TRUE(MakeFile(dest, "part.tmp", "new"));
  EXPECT_TRUE(dest.Rename("part.tmp", "file-link", true));
  EXPECT_FALSE(fs::is_symlink(root() / "dest" / "file-link"));
  EXPECT_EQ(ReadContents(root() / "dest" / "file-link"), "new");
  EXPECT_EQ(ReadContents(outside / "victim.txt"), "untouched");
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
}

// The one kind of link a test can plant under Wine, where opening it follows it whatever the
// options: seen as a link, and never entered.
TEST_F(FolderTest, ALinkToAFolderIsALinkAndNoFolder) {
  fs::create_directories(root() / "outside");
  if (!sdf::test::PlantFolderLink(root() / "outside", root() / "link")) GTEST_SKIP() << "no links here";
  const os::Folder top = OpenRoot();
  EXPECT_EQ(top.Look("link"), os::NameKind::Link);
  for (bool create : {false, true}) EXPECT_FALSE(top.Child("link", create).IsOpen());
  EXPECT_EQ(top.Look("outside"), os::NameKind::Folder);
  EXPECT_TRUE(top.Child("outside", false).IsOpen());
  sdf::test::RemoveFolderLink(root() / "link");
}

// The race a check by path leaves open: a folder, once opened, swapped for a link. The held
// folder still writes, makes and renames into the real one, never into the link's target.
// (Under Wine the link is a Unix one; NeverGoesThroughALink, which needs links to files too,
// skips there.)
TEST_F(FolderTest, AFolderSwappedForALinkAfterItWasOpenedCarriesNothingOutside) {
  const fs::path outside = root() / "outside";
  fs::create_directories(outside);
  const os::Folder top = OpenRoot();
  const os::Folder sub = top.Child("sub", true);
  ASSERT_TRUE(sub.IsOpen());
  ASSERT_TRUE(MakeFile(sub, "before.txt", "made before"));
  fs::rename(root() / "sub", root() / "moved");
  if (!sdf::test::PlantFolderLink(outside, root() / "sub")) GTEST_SKIP() << "no links here";
  EXPECT_TRUE(MakeFile(sub, "a.txt", "inside"));
  EXPECT_TRUE(sub.Child("deeper", true).IsOpen());
  // Made inside, or refused (Wine refuses a rename relative to a folder whose name changed).
  const bool renamed = sub.Rename("before.txt", "after.txt", false);
  EXPECT_EQ(ReadContents(root() / "moved" / (renamed ? "after.txt" : "before.txt")), "made before");
  EXPECT_EQ(ReadContents(root() / "moved" / "a.txt"), "inside");
  EXPECT_TRUE(fs::is_directory(root() / "moved" / "deeper"));
  EXPECT_TRUE(fs::is_empty(outside));
  sdf::test::RemoveFolderLink(root() / "sub");
}

}  // namespace
