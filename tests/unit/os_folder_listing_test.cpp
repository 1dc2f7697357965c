// os/folder_listing.h against the real file system: natively through os/posix, under Wine
// through os/win32, where a tree deeper than MAX_PATH must be read to its end as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/file.h"
#include "os/folder_listing.h"
#include "os/system.h"
#include "tests/support/folder_link.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FolderListingTest : public testing::Test {
 protected:
  ~FolderListingTest() override { os::EmptyFolder(temp_.ProgramPath("")); }  // deeper than fs goes

  // The native spelling of a path below the folder, '/' between the names.
  std::string Native(const std::string& below) const { return temp_.Path().u8string() + "/" + below; }
  // A file made through the platform layer, which takes the long form where needed.
  bool MakeFile(const std::string& programName, const std::string& bytes) const {
    const os::FileHandle file = os::FileOpen(temp_.ProgramPath(programName), os::ModeCreate);
    const bool written = os::FileWrite(file, bytes.data(), static_cast<std::int32_t>(bytes.size())) ==
                         static_cast<std::int32_t>(bytes.size());
    os::FileClose(file);
    return written;
  }

  sdf::test::TempFolder temp_{"sdf_listing"};
};

std::vector<std::string> Names(const std::vector<os::FolderItem>& items) {
  std::vector<std::string> names;
  for (const os::FolderItem& item : items) names.push_back(item.Name);
  return names;
}

TEST_F(FolderListingTest, ListsNamesSortedByTheirBytesWithTheirKinds) {
  ASSERT_TRUE(MakeFile("b.txt", "bee"));
  ASSERT_TRUE(MakeFile("C.txt", "sea"));
  ASSERT_TRUE(MakeFile("\xE4.txt", "umlaut"));  // Windows-1252: a-umlaut
  ASSERT_TRUE(os::CreateFolders(temp_.ProgramPath("a\\inner")));
  std::vector<os::FolderItem> items;
  ASSERT_TRUE(os::ListFolder(temp_.Path().u8string(), items));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"C.txt", "a", "b.txt", "\xC3\xA4.txt"}));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Kind, os::NameKind::File);
  EXPECT_EQ(items[1].Kind, os::NameKind::Folder);

  ASSERT_TRUE(os::ListFolder(Native("a/inner"), items));
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(os::ListFolder(Native("missing"), items));
  EXPECT_FALSE(os::ListFolder(Native("b.txt"), items));  // a file is no folder
  os::PathFacts facts;
  EXPECT_FALSE(os::LookAt(Native("missing"), facts));
  EXPECT_EQ(facts.Kind, os::NameKind::None);
}

TEST_F(FolderListingTest, ReadsATreeDeeperThanThePlainWindowsCallsTake) {
  std::string program, native;
  for (int level = 1; level <= 8; ++level) {
    const std::string name = "folder-" + std::to_string(level) + "-" + std::string(40, 'x');
    program += name + "\\";
    native += name + "/";
  }
  ASSERT_GT(Native(native).size(), 400u);
  ASSERT_TRUE(os::CreateFolders(temp_.ProgramPath(program)));
  const std::string bytes(70000, 'z');
  ASSERT_TRUE(MakeFile(program + "deep.bin", bytes));

  std::vector<os::FolderItem> items;
  ASSERT_TRUE(os::ListFolder(Native(native), items));
  EXPECT_EQ(Names(items), std::vector<std::string>{"deep.bin"});
  os::PathFacts facts;
  ASSERT_TRUE(os::LookAt(Native(native + "deep.bin"), facts));
  EXPECT_EQ(facts.Kind, os::NameKind::File);
  EXPECT_EQ(facts.Size, 70000);
  const fs::path stream = os::StreamPath(Native(native + "deep.bin"));
  std::ifstream in(stream, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  // Wine takes a long path in any form, Windows only in the long one.
  if (fs::path::preferred_separator == '\\') {
    EXPECT_EQ(stream.wstring().rfind(L"\\\\?\\", 0), 0u);
  }

  // A relative path is as long as the current folder makes it.
  const fs::path here = fs::current_path();
  fs::current_path(temp_.Path());
  EXPECT_TRUE(os::LookAt(native + "deep.bin", facts));
  EXPECT_EQ(facts.Size, 70000);
  fs::current_path(here);
}

TEST_F(FolderListingTest, TellsALinkFromWhatItLeadsTo) {
  ASSERT_TRUE(os::CreateFolders(temp_.ProgramPath("target")));
  ASSERT_TRUE(MakeFile("target\\inside.txt", "in"));
  if (!sdf::test::PlantFolderLink(temp_.Path() / "target", temp_.Path() / "link")) GTEST_SKIP() << "no links here";
  std::vector<os::FolderItem> items;
  ASSERT_TRUE(os::ListFolder(temp_.Path().u8string(), items));
  ASSERT_EQ(Names(items), (std::vector<std::string>{"link", "target"}));
  EXPECT_EQ(items[0].Kind, os::NameKind::Link);
  EXPECT_EQ(items[1].Kind, os::NameKind::Folder);

  os::PathFacts followed, target;
  ASSERT_TRUE(os::LookAt(Native("link"), followed));
  ASSERT_TRUE(os::LookAt(Native("target"), target));
  EXPECT_EQ(followed.Kind, os::NameKind::Folder);
  // One folder by two names: a walk that follows links knows it walked it.
  EXPECT_EQ(followed.Volume, target.Volume);
  EXPECT_EQ(followed.Index, target.Index);
  ASSERT_TRUE(os::ListFolder(Native("link"), items));  // listed through the link
  EXPECT_EQ(Names(items), std::vector<std::string>{"inside.txt"});
  sdf::test::RemoveFolderLink(temp_.Path() / "link");
}

}  // namespace
