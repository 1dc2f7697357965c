// A package the system cannot read is an input/output error with the system's reason, never
// damage: the platform layer tells a refused read from the end of a file, the streams raise
// it, and sdfx ends with exit 1 naming the reason instead of listing entries as damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "streams/stream.h"
#include "tests/native/tool_run.h"
#include "tests/native/watched_reads.h"
#include "tests/support/builder_entry.h"
#include "tests/support/extraction_fixture.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {
namespace {

TEST(ReadErrorTest, AFolderReadAsAFileRaisesTheSystemsCode) {
  TempFolder folder;
  const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  THandleStream stream(fd);
  char byte = 0;
  try {
    stream.ReadData(&byte, 1);
    ADD_FAILURE() << "a folder's read came back as the end of a file";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.SystemCode(), EISDIR);
    EXPECT_EQ(std::string(e.what()), std::strerror(EISDIR));
  }
  ::close(fd);
}

class SdfxReadErrorTest : public testing::Test {
 protected:
  void SetUp() override {
    PackageBuilder builder;
    builder.Password = "secret";
    builder.Add(Entry("C:\\a.txt", std::string(5000, 'a'), /*packed=*/true));
    builder.Add(Entry("C:\\b.txt", std::string(90000, 'b')));
    PackageLayout layout;
    WriteContents(Package(), builder.Build(&layout));
    WriteContents(root_.Path() / "password", "secret\n");
    // Inside the second entry's contents: the trailer and the names read well.
    const EntryLayout& second = layout.Entries.at(1);
    watchedReads.Watch(Package());
    watchedReads.BadFrom = static_cast<off_t>(second.ContentsAt + 4096);
    watchedReads.BadTo = watchedReads.BadFrom + 16;
  }
  void TearDown() override { watchedReads.Stop(); }

  fs::path Package() const { return root_.Path() / "package.exe"; }
  fs::path Dest() const { return root_.Path() / "out"; }

  int Sdfx(const std::string& command, const std::vector<std::string>& extra) {
    std::vector<std::string> args{command, "--password-file", (root_.Path() / "password").string(),
                                  Package().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunSdfxHere(args, out_, err_);
  }

  TempFolder root_;
  std::string out_, err_;
};

TEST_F(SdfxReadErrorTest, EndsWithExitOneNamingTheSystemsReasonNotDamage) {
  const std::string reason = std::strerror(EIO);
  struct Case {
    std::string Command;
    std::vector<std::string> Extra;
  } cases[] = {{"test", {}},
               {"extract", {"-o", Dest().string()}},
               {"extract", {"-o", Dest().string(), "--threads", "1"}},
               {"cat", {"C:\\b.txt"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command + (c.Extra.size() > 2 ? " on one thread" : ""));
    fs::remove_all(Dest());
    EXPECT_EQ(Sdfx(c.Command, c.Extra), 1) << err_;
    EXPECT_NE(err_.find(reason), std::string::npos) << err_;
    EXPECT_EQ(err_.find("damaged"), std::string::npos) << err_;
    EXPECT_EQ(out_.find("damaged"), std::string::npos) << out_;
    // Of what extract had begun only the complete first entry may stand.
    for (const std::string& name : TreeOf(Dest())) {
      EXPECT_EQ(name, "a.txt");
      EXPECT_EQ(ReadContents(Dest() / name), std::string(5000, 'a'));
    }
  }
}

}  // namespace
}  // namespace sdf::test
