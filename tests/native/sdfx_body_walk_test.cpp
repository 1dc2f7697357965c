// Every sdfx command that reads entries walks the package's headers once: the walk finds every
// entry and decrypts its name, and extract's run, test's check and cat read only their contents,
// from the same open file. Watched through the platform layer's reads: the body's entry count,
// where every walk of the body begins, comes from the system once, on one thread and on workers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/tool_run.h"
#include "tests/native/watched_reads.h"
#include "tests/support/builder_entry.h"
#include "tests/support/extraction_fixture.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {
namespace {

TEST(SdfxBodyWalkTest, EveryCommandReadsTheHeadersOnce) {
  TempFolder root;
  PackageBuilder builder;
  // Past the reads that look at the decryptor's part: they never reach the body.
  builder.Prefix = "MZ" + std::string(256 * 1024, '\0');
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "file" + std::to_string(i) + ".bin";
    builder.Add(Entry("C:\\d\\" + name, std::string(100000 + i, 'a' + i), /*packed=*/i % 2 == 0));
    expected.push_back("d/" + name);
  }
  PackageLayout layout;
  const fs::path package = root.Path() / "package.exe";
  WriteContents(package, builder.Build(&layout));
  WriteContents(root.Path() / "password", builder.Password + "\n");
  expected.insert(expected.begin(), "d");

  const fs::path dest = root.Path() / "out";
  const std::string last(100005, 'f');
  struct Case {
    std::vector<std::string> Args;
    std::string Printed;  // a part of what sdfx prints
  } cases[] = {{{"extract", "-o", dest.string(), "--threads", "1"}, "6 files extracted"},
               {{"extract", "-o", dest.string(), "--threads", "4"}, "6 files extracted"},
               {{"test"}, "6 entries"},
               {{"list"}, "file5.bin"},
               {{"cat", "d/file5.bin"}, last}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.Args.size() > 1 ? c.Args.front() + " " + c.Args.back() : c.Args.front());
    fs::remove_all(dest);
    c.Args.insert(c.Args.begin() + 1, {"--password-file", (root.Path() / "password").string(),
                                       package.string()});
    watchedReads.Watch(package);
    watchedReads.Counted = static_cast<off_t>(layout.BodyAt);
    std::string out, err;
    const int code = RunSdfxHere(c.Args, out, err);
    const int walks = watchedReads.CountedReads;
    watchedReads.Stop();
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(walks, 1) << "walks of the body";
    EXPECT_NE(out.find(c.Printed), std::string::npos) << out.substr(0, 200);
    if (c.Args.front() != "extract") continue;
    EXPECT_EQ(TreeOf(dest), expected);
    EXPECT_EQ(ReadContents(dest / "d" / "file5.bin"), last);
  }
}

}  // namespace
}  // namespace sdf::test
