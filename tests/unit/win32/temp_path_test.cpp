// The user's temporary folder as Windows gives it (TMP, TEMP): a folder named outside the ANSI
// code page is the one temporary files and the setup folder go to.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "os/native_path.h"
#include "os/system.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Points TMP and TEMP at folder for the object's life, in the process's own (wide) block.
class WideTempVariables {
 public:
  explicit WideTempVariables(const fs::path& folder) {
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t old[MAX_PATH];
      const DWORD length = GetEnvironmentVariableW(name, old, MAX_PATH);
      saved_.push_back(length > 0 && length < MAX_PATH ? std::wstring(old, length) : L"");
      SetEnvironmentVariableW(name, folder.c_str());
    }
  }
  ~WideTempVariables() {
    SetEnvironmentVariableW(L"TMP", saved_[0].empty() ? nullptr : saved_[0].c_str());
    SetEnvironmentVariableW(L"TEMP", saved_[1].empty() ? nullptr : saved_[1].c_str());
  }

 private:
  std::vector<std::wstring> saved_;
};

TEST(WideTempPathTest, ATemporaryFolderOutsideTheAnsiCodePageIsTheOneUsed) {
  const sdf::test::TempFolder root("sdf_widetemp");
  const fs::path temp = root.Path() / fs::u8path("\xCE\xA9 \xE4\xB8\xAD");  // U+03A9, U+4E2D
  fs::create_directories(temp);
  std::string file, setup;
  bool made = false;
  {
    const WideTempVariables variables(temp);
    file = os::CreateTempFile("abc");
    setup = os::TempFolder() + "sfd_inst\\";
    made = os::CreateFolders(setup);
  }
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(made);
  EXPECT_EQ(fs::u8path(os::NativeText(file)).parent_path(), temp);
  EXPECT_TRUE(fs::is_regular_file(fs::u8path(os::NativeText(file))));
  EXPECT_TRUE(fs::is_directory(temp / "sfd_inst"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 1);
}

}  // namespace
