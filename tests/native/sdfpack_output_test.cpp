// sdfpack's output file: an existing one is the user's until the run is complete and told to
// replace it, links planted beside it lead nowhere, and an interrupted run leaves nothing.
#include <signal.h>

#include "tests/native/tool_fixture.h"
#include "tests/native/tool_run.h"

namespace sdf {
namespace {

using namespace sdf::test;

class SdfpackOutput : public ToolTest {
 protected:
  void SetUp() override {
    Spill(Dir() / "in" / "a.txt", "a");
    Spill(Dir() / "stub.exe", DecryptorImage());
    Spill(Dir() / "pw.txt", kPassword + "\n");
  }
  ToolResult PackInto(const std::string& output, const std::string& extra = "") {
    return Run("sdfpack", "--decryptor stub.exe --password-file pw.txt -o " + output + " " + extra + " in");
  }
  // Names in the test's folder that a run leaves: side files start with ".sdfpack-".
  std::vector<std::string> SideFiles() const {
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(Dir())) {
      const std::string name = item.path().filename().string();
      if (name.rfind(".sdfpack-", 0) == 0) left.push_back(name);
    }
    return left;
  }
};

TEST_F(SdfpackOutput, AnExistingOutputIsReplacedOnlyWhenAsked) {
  Spill(Dir() / "My.exe", "the user's own");
  const ToolResult refused = PackInto("My.exe");
  EXPECT_EQ(refused.Code, 1);
  EXPECT_NE(refused.Err.find("sdfpack: My.exe exists (--overwrite replaces it)"), std::string::npos)
      << refused.Err;
  EXPECT_EQ(ReadContents(Dir() / "My.exe"), "the user's own");

  fs::create_directories(Dir() / "folder.exe");
  const ToolResult folder = PackInto("folder.exe", "--overwrite");
  EXPECT_EQ(folder.Code, 1);
  EXPECT_NE(folder.Err.find("a folder stands at folder.exe"), std::string::npos) << folder.Err;

  const ToolResult replaced = PackInto("My.exe", "--overwrite");
  ASSERT_EQ(replaced.Code, 0) << replaced.Err;
  EXPECT_EQ(ReadPackage(Dir() / "My.exe", kPassword).Entries.size(), 1u);
  EXPECT_EQ(SideFiles(), std::vector<std::string>{});
}

// Links at the output and at every name an older sdfpack wrote beside it (as another user
// would plant them in a shared folder): the victim they point at stays as it was.
TEST_F(SdfpackOutput, PlantedLinksLeaveTheirVictimAlone) {
  Spill(Dir() / "victim", "not to be touched");
  for (const char* name : {"report.exe.sdfpack-part", ".report.exe.unsigned~", ".report.exe.signed~"}) {
    fs::create_symlink(Dir() / "victim", Dir() / name);
  }
  fs::create_symlink(Dir() / "victim", Dir() / "report.exe");

  const ToolResult refused = PackInto("report.exe");
  EXPECT_EQ(refused.Code, 1) << refused.Err;
  EXPECT_NE(refused.Err.find("report.exe exists"), std::string::npos) << refused.Err;

  const ToolResult replaced = PackInto("report.exe", "--overwrite");
  ASSERT_EQ(replaced.Code, 0) << replaced.Err;
  EXPECT_EQ(ReadContents(Dir() / "victim"), "not to be touched");
  EXPECT_FALSE(fs::is_symlink(Dir() / "report.exe"));  // the link replaced as a name
  EXPECT_EQ(ReadPackage(Dir() / "report.exe", kPassword).Entries.size(), 1u);
  EXPECT_EQ(SideFiles(), std::vector<std::string>{});
}

// A signal while a large input is packed: the side file goes, the output (absent or the
// user's) stays as it was, and one line says what happened.
TEST_F(SdfpackOutput, ASignalLeavesNothingBehind) {
  // A sparse file of zeros: large without filling the disk, and slow enough to deflate that
  // the signal comes in the middle.
  Spill(Dir() / "in" / "big.bin", "");
  fs::resize_file(Dir() / "in" / "big.bin", std::uintmax_t{500} << 20);
  const std::string bin = (fs::path(SDF_BINARY_DIR) / "tools" / "sdfpack" / "sdfpack").string();
  const struct {
    int Signal;
    const char* Name;
    bool OutputStands;
  } cases[] = {{SIGINT, "SIGINT", false}, {SIGTERM, "SIGTERM", true}, {SIGHUP, "SIGHUP", false}};
  for (const auto& c : cases) {
    const fs::path output = Dir() / "big.exe";
    fs::remove(output);
    if (c.OutputStands) Spill(output, "the user's own");
    const std::vector<std::string> argv{bin, "--decryptor", (Dir() / "stub.exe").string(),
                                        "--password-file", (Dir() / "pw.txt").string(), "-o",
                                        output.string(), "--overwrite", (Dir() / "in").string()};
    const int code = RunAndSignal(argv, Dir() / "log", Dir(), ".sdfpack-", c.Signal, 0);
    const std::string log = ReadContents(Dir() / "log");
    EXPECT_EQ(code, 128 + c.Signal) << c.Name << ": " << log;
    EXPECT_NE(log.find(std::string("sdfpack: interrupted by ") + c.Name + ": " + output.string() +
                       " not written\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(SideFiles(), std::vector<std::string>{}) << c.Name;
    if (c.OutputStands) {
      EXPECT_EQ(ReadContents(output), "the user's own") << c.Name;
    } else {
      EXPECT_FALSE(fs::exists(output)) << c.Name;
    }
  }
}

}  // namespace
}  // namespace sdf
