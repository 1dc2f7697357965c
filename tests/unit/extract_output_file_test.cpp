// An output file the system will not make says why, and keeps the system's code for the
// caller (sdfx words a full disk apart from other failures by it).
#include <gtest/gtest.h>

#include <string>

#include "extract/output_file.h"
#include "os/error.h"
#include "package/failure.h"
#include "tests/support/folder_link.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

TEST(OutputFileTest, AFileThatCannotBeMadeKeepsTheSystemsCodeAndReason) {
  TempFolder root;
  WriteContents(root.Path() / "plain", "a file where a folder must go");
  TDirectOutputFiles files(ProgramPathOf(root.Path()));
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "no overwrite");
    try {
      files.Create(ProgramPathOf(root.Path() / "plain" / "entry.txt"), overwrite);
      ADD_FAILURE() << "a file was made below a file";
    } catch (const EFailure& e) {
      EXPECT_EQ(e.Kind(), FailureKind::Io);
      ASSERT_NE(e.SystemCode(), 0);
      EXPECT_NE(std::string(e.what()).find(os::ErrorText(e.SystemCode())), std::string::npos)
          << e.what();
    }
  }
}

// The program's files are made through held folders: a folder swapped for a link after the
// run made a file in it receives the next one, and the link's target nothing.
TEST(OutputFileTest, AFolderSwappedForALinkDuringTheRunLeadsNoFileOutside) {
  TempFolder root;
  const fs::path dest = root.Path() / "dest", outside = root.Path() / "outside";
  fs::create_directories(outside);
  TDirectOutputFiles files(ProgramPathOf(dest));  // made by the first file
  const auto write = [&](const char* name, const std::string& bytes) {
    const std::unique_ptr<OutputFile> out = files.Create(ProgramPathOf(dest / "sub" / name), true);
    EXPECT_EQ(out->Stream().WriteData(bytes.data(), static_cast<std::int32_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
    out->Commit();
  };
  write("a.txt", "first");
  fs::rename(dest / "sub", dest / "moved");
  if (!PlantFolderLink(outside, dest / "sub")) GTEST_SKIP() << "no links here";
  write("b.txt", "second");
  EXPECT_EQ(ReadContents(dest / "moved" / "b.txt"), "second");
  EXPECT_TRUE(fs::is_empty(outside));
  // A new walk from the destination finds the link and goes no further.
  EXPECT_EQ(files.LinkedFolder(ProgramPathOf(dest / "sub" / "deeper" / "c.txt")), ProgramPathOf(dest / "sub"));
  EXPECT_EQ(files.LinkedFolder(ProgramPathOf(dest / "other" / "c.txt")), "");
  RemoveFolderLink(dest / "sub");
}

}  // namespace
}  // namespace sdf::test
