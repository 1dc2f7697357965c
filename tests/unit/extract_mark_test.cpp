// The download mark in the extraction run: each output file is given the mark once, after it is
// complete, and a run without a mark gives none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extract/extraction.h"
#include "package/writer.h"
#include "tests/support/recording_marks.h"
#include "tests/support/extraction_fixture.h"

namespace sdf::test {
namespace {

const char kMark[] =
    "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://example.org/\r\n"
    "HostUrl=https://example.org/files/report.exe\r\n";

class ExtractMarkTest : public testing::TestWithParam<EngineMode>, public ExtractionFixture {
 protected:
  // Runs the engine with the given mark; the run's failure is swallowed: the marks tell.
  void RunWithMark(const PackageBuilder& builder, const std::string& mark) {
    ExtractionOptions options;
    options.UseTempFiles = GetParam().UseTempFiles;
    options.DownloadMark = mark;
    options.Marks = &marks_;
    RecordingObserver observer;
    std::unique_ptr<TOrderedJobs> workers;
    if (GetParam().Workers > 0) {
      workers = std::make_unique<TOrderedJobs>(GetParam().Workers, 1 << 20, 8);
    }
    try {
      Extract(builder, observer, options, {}, workers.get());
    } catch (const std::exception&) {
    }
  }
  std::string Out(const std::string& name) const { return ProgramPathOf(Dest()) + "\\" + name; }

  RecordingMarks marks_;
};

TEST_P(ExtractMarkTest, EachCompleteFileIsMarkedOnceAndAFailedOneNot) {
  std::string text;
  while (text.size() < 200000) text += "a line that packs well\r\n";
  PackageBuilder builder;
  builder.Add(Entry("C:\\docs\\report.txt", text, /*packed=*/true))
      .Add(Entry("C:\\empty.txt", ""))
      .Add(Entry("C:\\plain.bin", std::string(70000, '\x5A')));
  // Damage that only the contents show: the stored bytes may inflate to the size claimed.
  BuilderEntry damaged = Entry("C:\\broken.txt", text.substr(0, 20000), /*packed=*/true);
  damaged.Data = ZlibCompress("only part of the file");
  builder.Add(damaged).Add(Entry("C:\\never.txt", "not reached"));

  RunWithMark(builder, kMark);

  const std::vector<std::string> complete = {Out("docs\\report.txt"), Out("empty.txt"),
                                             Out("plain.bin")};
  ASSERT_EQ(marks_.Writes.size(), complete.size());
  for (std::size_t i = 0; i < complete.size(); ++i) {
    const RecordingMarks::MarkWrite& write = marks_.Writes[i];
    EXPECT_EQ(write.Path, complete[i]);
    EXPECT_EQ(write.Mark, kMark);
    EXPECT_TRUE(write.Readable) << write.Path << " was still held open";
    EXPECT_EQ(write.Contents, builder.Entries[i].Contents) << write.Path;
  }
}

TEST_P(ExtractMarkTest, NoMarkWritesNone) {
  PackageBuilder builder;
  builder.Add(Entry("C:\\a.txt", "alpha")).Add(Entry("C:\\b.txt", "beta"));
  RunWithMark(builder, "");
  EXPECT_TRUE(marks_.Writes.empty());
  EXPECT_EQ(ReadContents(Dest() / "b.txt"), "beta");
}

INSTANTIATE_TEST_SUITE_P(Modes, ExtractMarkTest, testing::ValuesIn(kEngineModes), ModeName);

}  // namespace
}  // namespace sdf::test
