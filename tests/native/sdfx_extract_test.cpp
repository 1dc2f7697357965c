// sdfx extract as a user runs it: on packages made by sdfpack from a real tree, and on hostile
// and damaged packages made by the test builder; the disk is compared afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "package/writer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {
namespace {

namespace fs = std::filesystem;

const std::string kSdfx = std::string(SDF_BINARY_DIR) + "/tools/sdfx/sdfx";
const std::string kSdfpack = std::string(SDF_BINARY_DIR) + "/tools/sdfpack/sdfpack";

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  WriteContents(path, bytes);
}

// Every regular file under root by its relative path, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    files[item.path().lexically_relative(root).string()] = ReadContents(item.path());
  }
  return files;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The command's exit code; its output goes to a file beside it.
int RunShell(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SdfxExtractTest : public testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(7);
    std::string noise(300000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string text;
    while (text.size() < 500000) {
      text += "a line of text that packs well, " + std::to_string(text.size()) + "\n";
    }
    Write(Src() / "docs" / "notes.txt", text);
    Write(Src() / "docs" / "sub" / "noise.bin", noise);
    Write(Src() / "empty.txt", "");
    Write(Src() / "Gr\xC3\xBC\xC3\x9F" "e.txt", "umlauts");
    Write(root_.Path() / "stub.exe", "MZ stand-in");
    Write(root_.Path() / "password", "secret\n");
  }

  fs::path Src() const { return root_.Path() / "src"; }
  fs::path Log() const { return root_.Path() / "log"; }

  int Extract(const fs::path& package, const fs::path& dest, const std::string& extra = "") {
    return RunShell(kSdfx + " extract --password-file " + Quoted(root_.Path() / "password") + " " +
                   Quoted(package) + " -o " + Quoted(dest) + extra,
               Log());
  }

  fs::path Pack() {
    const fs::path package = root_.Path() / "package.exe";
    const int code = RunShell("cd " + Quoted(Src()) + " && " + kSdfpack +
                                  " --decryptor ../stub.exe -o ../package.exe" +
                                  " --password-file ../password docs empty.txt" +
                                  " Gr\xC3\xBC\xC3\x9F" "e.txt",
                              Log());
    EXPECT_EQ(code, 0) << ReadContents(Log());
    return package;
  }

  TempFolder root_;
};

TEST_F(SdfxExtractTest, WritesTheTreeIntoANewDestinationAndKeepsExistingFiles) {
  const fs::path package = Pack();
  const fs::path dest = root_.Path() / "out" / "new" / "deep";

  ASSERT_EQ(Extract(package, dest), 0) << ReadContents(Log());
  EXPECT_EQ(Files(dest), Files(Src()));

  // Without --overwrite an existing file stays and the run fails; with it, it is replaced.
  Write(dest / "docs" / "notes.txt", "the user's own");
  EXPECT_EQ(Extract(package, dest), 1) << ReadContents(Log());
  EXPECT_EQ(ReadContents(dest / "docs" / "notes.txt"), "the user's own");
  EXPECT_EQ(Extract(package, dest, " --overwrite"), 0) << ReadContents(Log());
  EXPECT_EQ(Files(dest), Files(Src()));
}

TEST_F(SdfxExtractTest, AWrongPasswordWritesNothing) {
  const fs::path package = Pack();
  Write(root_.Path() / "password", "wrong\n");
  EXPECT_EQ(Extract(package, root_.Path() / "out"), 2) << ReadContents(Log());
  EXPECT_FALSE(fs::exists(root_.Path() / "out" / "docs"));
}

TEST_F(SdfxExtractTest, RefusesHostileAndDamagedPackagesWithNothingOutsideTheDestination) {
  BuilderEntry damaged{"C:\\second.txt", std::string(5000, 'x'), true, false,
                       ZlibCompress("short")};
  // A refused name writes nothing; damaged contents leave their file as far as it got.
  const struct {
    const char* what;
    BuilderEntry second;
    std::map<std::string, std::string> partial;
  } cases[] = {
      {"parent steps", {"C:\\a\\..\\..\\escape.txt", "hostile", false, false, {}}, {}},
      {"no drive root", {"..\\escape.txt", "hostile", false, false, {}}, {}},
      {"a device", {"C:\\nul.txt", "hostile", false, false, {}}, {}},
      {"damaged contents", damaged, {{"dest/second.txt", "short"}}},
  };
  for (const auto& c : cases) {
    const fs::path area = root_.Path() / "area";
    fs::remove_all(area);
    PackageBuilder builder;
    builder.Add({"C:\\first.txt", "first", false, false, {}}).Add(c.second);
    builder.Add({"C:\\third.txt", "third", false, false, {}});
    builder.WriteTo(root_.Path() / "built.exe");

    EXPECT_EQ(Extract(root_.Path() / "built.exe", area / "dest"), 3)
        << c.what << ReadContents(Log());
    auto expected = c.partial;
    expected["dest/first.txt"] = "first";
    EXPECT_EQ(Files(area), expected) << c.what;
  }
}

}  // namespace
}  // namespace sdf::test
