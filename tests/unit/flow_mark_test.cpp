// The download mark through the window: the program reads its own file's mark once at start-up
// and every file of a run is given it once it is complete; an unmarked program marks nothing.
#include "tests/support/flow_fixture.h"

namespace sdf::test {
namespace {

const char kMark[] = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.org/setup.exe\r\n";

class FlowMarkTest : public FlowTest {
 protected:
  void AddEntries() {
    Package.Add(Entry("C:\\data\\sub\\report.txt", "Quartalsbericht\r\n" + std::string(9000, 'x'),
                      /*packed=*/true));
    Package.Add(Entry("C:\\empty.txt", ""));
  }
  std::string Out(const std::string& name) const { return ProgramDest() + "\\" + name; }
};

TEST_F(FlowMarkTest, MarkedProgramMarksEveryFileItWrites) {
  AddEntries();
  Marks.Given[ProgramPathOf(PackageFile)] = kMark;
  Start();
  EXPECT_EQ(Marks.Reads, std::vector<std::string>{ProgramPathOf(PackageFile)});
  EXPECT_TRUE(Marks.Writes.empty());

  Extract("wrong");
  Extract();

  EXPECT_EQ(Marks.Reads.size(), 1u) << "read at start-up, not per run";
  const std::vector<std::string> outputs = {Out("data\\sub\\report.txt"), Out("empty.txt")};
  ASSERT_EQ(Marks.Writes.size(), outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(Marks.Writes[i].Path, outputs[i]);
    EXPECT_EQ(Marks.Writes[i].Mark, kMark);
    EXPECT_TRUE(Marks.Writes[i].Readable);
    EXPECT_EQ(Marks.Writes[i].Contents, Package.Entries[i].Contents);
  }
}

TEST_F(FlowMarkTest, UnmarkedProgramMarksNothing) {
  AddEntries();
  Start();
  Extract();
  EXPECT_TRUE(HoldsBytes(Dest / "empty.txt", ""));
  EXPECT_TRUE(Marks.Writes.empty());
}

}  // namespace
}  // namespace sdf::test
