// An output file the system will not make says why, and keeps the system's code for the
// caller (sdfx words a full disk apart from other failures by it).
#include <gtest/gtest.h>

#include <string>

#include "extract/output_file.h"
#include "os/error.h"
#include "package/failure.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

TEST(OutputFileTest, AFileThatCannotBeMadeKeepsTheSystemsCodeAndReason) {
  TempFolder root;
  WriteContents(root.Path() / "plain", "a file where a folder must go");
  TDirectOutputFiles files;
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

}  // namespace
}  // namespace sdf::test
