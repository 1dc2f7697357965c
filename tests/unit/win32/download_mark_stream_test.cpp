// The Zone.Identifier stream of the Windows backend, on the real file system (under Wine a
// stream is kept as a file named "NAME:Zone.Identifier"; the API is the same).
#include <gtest/gtest.h>

#include <string>

#include "os/download_mark.h"
#include "os/file.h"
#include "os/system.h"
#include "tests/support/temp_folder.h"

namespace {

using sdf::test::TempFolder;

// Holds a ZoneId line and stays far below 4096 bytes; the rejected streams further down each break
// one of these two.
const char kMark[] = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.org/a.exe\r\n";

// A fatal assertion here leaves only this helper, so nothing is written to an invalid handle, but
// the calling test carries on.
void WriteFile(const std::string& path, const std::string& bytes) {
  const os::FileHandle file = os::FileOpen(path, os::ModeCreate);
  ASSERT_NE(file, os::kInvalidHandle) << path;
  EXPECT_EQ(os::FileWrite(file, bytes.data(), static_cast<std::int32_t>(bytes.size())),
            static_cast<std::int32_t>(bytes.size()));
  os::FileClose(file);
}

TEST(DownloadMarkStreamTest, WrittenMarkReadsBackAndLeavesTheFileAsItWas) {
  TempFolder folder("sdf_mark");
  const std::string file = folder.ProgramPath("doc.txt");
  WriteFile(file, "contents");
  os::DownloadMarks& marks = os::SystemDownloadMarks();
  EXPECT_EQ(marks.Read(file), "");

  marks.Write(file, kMark);
  EXPECT_EQ(marks.Read(file), kMark);
  EXPECT_EQ(sdf::test::ReadContents(folder / "doc.txt"), "contents");

  // Writing an empty mark does not clear the old one: the read below must still give kMark, not
  // "".
  marks.Write(file, "");
  EXPECT_EQ(marks.Read(file), kMark) << "an empty mark writes nothing";
}

TEST(DownloadMarkStreamTest, ReadIgnoresWhatIsNoMarkAndWriteIgnoresAMissingFolder) {
  TempFolder folder("sdf_mark");
  const std::string file = folder.ProgramPath("a.exe");
  WriteFile(file, "MZ");
  // The first stream has no ZoneId line; the second has one but is padded past 4096 bytes. Both
  // must read as no mark.
  for (const std::string& stream :
       {std::string("[ZoneTransfer]\r\nHostUrl=x\r\n"),
        std::string("[ZoneTransfer]\r\nZoneId=3\r\n") + std::string(4096, ';')}) {
    // Goes around DownloadMarks::Write by opening the stream by name, so Read meets text that
    // Write did not produce.
    WriteFile(file + ":Zone.Identifier", stream);
    EXPECT_EQ(os::SystemDownloadMarks().Read(file), "") << stream.substr(0, 40);
  }
  const std::string nowhere = folder.ProgramPath("missing\\b.txt");
  os::SystemDownloadMarks().Write(nowhere, kMark);
  // Neither the stream nor its folder may have been created on the way.
  EXPECT_FALSE(os::FileExists(nowhere + ":Zone.Identifier"));
  EXPECT_FALSE(os::FolderExists(folder.ProgramPath("missing")));
}

}  // namespace
