// The POSIX edge of the path rules: Windows-1252 with backslashes in the program, UTF-8 with
// slashes on the system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "os/native_path.h"
#include "os/posix/native_path.h"
#include "os/system.h"
#include "os/text_1252.h"
#include "tests/support/temp_folder.h"

namespace os {
namespace {

TEST(NativePathTest, TranslatesSeparatorsAndTheUpperHalf) {
  const struct {
    const char* program;
    const char* native;
  } cases[] = {
      {"C:\\data\\a.txt", "C:/data/a.txt"},
      {"Gr\xFC\xDF\x65", "Gr\xC3\xBC\xC3\x9F\x65"},  // Latin-1 part: U+00FC, U+00DF
      {"\x80", "\xE2\x82\xAC"},                      // euro sign, U+20AC
      {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},              // S caron, Y diaeresis
      {"\x99", "\xE2\x84\xA2"},                      // trade mark, U+2122
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},              // undefined bytes: the C1 controls
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativePath(c.program), c.native) << c.program;
    EXPECT_EQ(ProgramPath(c.native), c.program) << c.native;
  }
}

TEST(NativePathTest, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 2; byte < 256; ++byte) {
    if (byte != '/') all += static_cast<char>(byte);  // '/' comes back as '\'
  }
  all += '\x01';  // a native prefix's mark, but only at the start of a path
  EXPECT_EQ(Windows1252FromUtf8Lossy(Utf8FromWindows1252(all)), all);
  EXPECT_EQ(ProgramPath(NativePath(all)), all);
}

// A path from the system that the plain translation would change is carried as it is, and a
// stored name joined behind it is translated as usual.
TEST(NativePathTest, WhatWindows1252CannotSayIsKeptNative) {
  const char* const cases[] = {
      "a\xE4\xB8\xAD" "b",   // U+4E2D
      "\xF0\x9F\x98\x80",   // beyond the BMP
      "\xC2\x80",             // U+0080 has no byte in Windows-1252
      "\xFF" "a\x80" "b",     // bytes that start nothing
      "\xC3",                  // cut off
      "\xC0\xAF",             // overlong '/'
      "\xED\xA0\x80",        // a surrogate
      "/r/bs\\dest",          // a backslash in a Linux name
      "/x/\xC3\xA9\\",
  };
  for (const char* native : cases) {
    SCOPED_TRACE(native);
    const std::string program = ProgramPath(native);
    EXPECT_EQ(NativePath(program), native);
    EXPECT_EQ(NativePath(program + "\\d\\\xFC.txt"), std::string(native) + "/d/\xC3\xBC.txt");
    std::string viaTools;
    ASSERT_TRUE(ProgramPathOfNative(native, viaTools));
    EXPECT_EQ(viaTools, program);
  }
  EXPECT_EQ(ProgramPath("/x/\xC3\xA9"), "\\x\\\xE9");  // what fits stays a plain path
  std::string refused;
  EXPECT_FALSE(ProgramPathOfNative("/a\x01" "b", refused));
  EXPECT_EQ(NativePath("\x01/never/closed"), "");  // names no file
}

// The environment's paths are the system's too: a TMPDIR with a backslash in a name is the
// folder temporary files go to, not one below it.
TEST(NativePathTest, ATemporaryFolderNamedWithABackslashIsTheOneUsed) {
  namespace fs = std::filesystem;
  const sdf::test::TempFolder root("sdf_tmpdir");
  const fs::path temp = root.Path() / "t\\mp";
  fs::create_directories(temp);
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", temp.c_str(), 1);
  const std::string file = CreateTempFile("abc");
  const std::string setupFolder = TempFolder() + "sfd_inst\\";
  const bool made = CreateFolders(setupFolder);
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(made);
  EXPECT_TRUE(fs::is_regular_file(fs::path(NativePath(file))));
  EXPECT_EQ(fs::path(NativePath(file)).parent_path(), temp);
  EXPECT_TRUE(fs::is_directory(temp / "sfd_inst"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace os
