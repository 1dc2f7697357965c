// sdfx against packages made to attack the one who reads them: texts that drive the terminal,
// blocks that inflate to gigabytes. Each test runs the real tool and looks at what came out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/native/tool_run.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {
namespace {

namespace fs = std::filesystem;

class SdfxHostileTest : public testing::Test {
 protected:
  void SetUp() override { WriteContents(PasswordFile(), "secret\n"); }

  fs::path PasswordFile() const { return root_ / "password"; }
  fs::path Package() const { return root_ / "package.exe"; }

  ToolRun Sdfx(const std::string& command, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{SdfxPath(), command};
    if (command != "info") argv.insert(argv.end(), {"--password-file", PasswordFile().string()});
    argv.push_back(Package().string());
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunTool(argv);
  }

  TempFolder root_;
};

// The first byte a terminal would obey, or npos: C0 but the line break, DEL, and C1 in UTF-8.
std::size_t FirstControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return i;
    }
  }
  return std::string::npos;
}

TEST_F(SdfxHostileTest, PackageTextsReachTheTerminalEscaped) {
  const std::string attack = "\x1B]0;owned\x07\x1B[2J\x1B[31mFAKE: all sound";
  PackageBuilder builder;
  builder.Notice = attack + "\r\nline two";
  builder.LinkUrl = "https://example.org/\x9D" "2;x\x07";
  builder.LinkCaption = "caption \x90q\x1B\\";
  builder.Add({"C:\\docs\\over\rwritten.txt", "a", false, false, {}});
  builder.Add({"C:\\docs\\\x1B[2J\x9D.txt", "b", true, false, {}});
  builder.Add({"C:\\docs\\\x7F" "del.txt", "c", false, false, {}});
  builder.WriteTo(Package());

  const fs::path dest = root_ / "out";
  const struct {
    const char* command;
    std::vector<std::string> extra;
    const char* shows;  // an escaped form the output must hold
  } cases[] = {
      {"info", {}, "\\033]0;owned\\a\\033[2J\\033[31mFAKE: all sound\\r\\nline two"},
      {"info", {}, "example.org/\\302\\2352;x\\a"},
      {"info", {}, "caption \\302\\220q\\033\\"},
      {"list", {}, "over\\rwritten.txt"},
      {"list", {}, "\\033[2J\\302\\235.txt"},
      {"list", {}, "\\177del.txt"},
      {"test", {}, "\\r"},
      {"extract", {"-o", dest.string()}, "\\r"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Sdfx(c.command, c.extra);
    const std::string all = run.Out + run.Err;
    EXPECT_EQ(FirstControl(all), std::string::npos) << c.command << ": " << all;
    EXPECT_NE(all.find(c.shows), std::string::npos) << c.command << ": " << all;
  }
}

}  // namespace
}  // namespace sdf::test
