// sdfx extract's first pass over the output paths, on a real destination: what it refuses,
// what it keeps, and what it counts, before anything is written.
#include "tools/sdfx/output_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "package/failure.h"
#include "tests/support/temp_folder.h"

namespace sdf::tools {
namespace {

namespace fs = std::filesystem;
using test::WriteContents;

// The mode also settles entries of one package that land on the same file. Refuse and Keep both
// turn the package down, while Replace lets the later entry win.
constexpr auto Refuse = ExistingFiles::Refuse;
constexpr auto Replace = ExistingFiles::Replace;
constexpr auto Keep = ExistingFiles::Keep;

// A refused row is checked by kind and text alone, a planned row by kept and bytes alone. The
// other pair is left empty or zero and is not compared.
struct TPlanCase {
  const char* what;
  std::vector<TPlannedEntry> entries;
  // Runs once dest exists and is still empty, so it can put files and folders straight into it.
  std::function<void(const fs::path& dest)> disk;  // what stands before the run
  ExistingFiles existing;
  // Either a refusal (its kind and a piece of its text) or the plan.
  bool refused;
  FailureKind kind;
  std::string text;
  // Entry names as the package spells them, drive included, not paths on the disk.
  std::set<std::string> kept;
  // Sum of the sizes still to be written. Kept entries and unsafe names add nothing: with a.txt
  // (10) kept, only the 20 of d\b.txt remain.
  std::int64_t bytes;
};

TEST(OutputPlanTest, DecidesEveryPathBeforeAnythingIsWritten) {
  const auto none = [](const fs::path&) {};
  const auto existingA = [](const fs::path& dest) { WriteContents(dest / "a.txt", "mine"); };
  const std::vector<TPlannedEntry> ab{{"C:\\a.txt", 10}, {"C:\\d\\b.txt", 20}};
  // The drive, its absence and the letter case make no difference to the path, so all three are
  // one file. The sizes are distinct powers of two, so a sum shows which entries were counted:
  // under Replace it is 1 + 2 + 4 = 7, overwritten ones included.
  const std::vector<TPlannedEntry> sameFile{{"C:\\a.txt", 1}, {"D:\\A.TXT", 2}, {"a.txt", 4}};
  const std::vector<TPlannedEntry> fileAndFolder{{"C:\\d", 1}, {"C:\\D\\b.txt", 2}};
  // Names that sort between a file and what lies below it.
  const std::vector<TPlannedEntry> fileAndFolderApart{
      {"C:\\d", 1}, {"C:\\d!\\x", 2}, {"C:\\d.txt", 4}, {"C:\\D\\b.txt", 8}};
  // With case folded, '!' and '.' come before the backslash in byte order, so d!\x and d.txt stand
  // between d and d\b.txt. Comparing only sorted neighbours would miss that clash. Replace lifts
  // neither this refusal nor the one for a file and a folder in each other's place on the disk.
  const TPlanCase cases[] = {
      {"a fresh destination", ab, none, Refuse, false, {}, {}, {}, 30},
      {"an existing file", ab, existingA, Refuse, true, FailureKind::Exists,
       "1 file exists (--overwrite replaces, --skip-existing keeps them): ", {}, 0},
      {"an existing file replaced", ab, existingA, Replace, false, {}, {}, {}, 30},
      {"an existing file kept", ab, existingA, Keep, false, {}, {}, {"C:\\a.txt"}, 20},
      {"one file for three entries", sameFile, none, Refuse, true, FailureKind::Unsafe,
       "two entries land on one file: C:\\a.txt and D:\\A.TXT", {}, 0},
      {"one file for three entries, kept", sameFile, none, Keep, true, FailureKind::Unsafe,
       "two entries land on one file", {}, 0},
      {"one file for three entries, the last wins", sameFile, none, Replace, false, {}, {}, {}, 7},
      {"a file that is another entry's folder", fileAndFolder, none, Replace, true,
       FailureKind::Damaged, "the file of C:\\d is a folder of C:\\D\\b.txt", {}, 0},
      {"a file that is another entry's folder, names between", fileAndFolderApart, none, Replace,
       true, FailureKind::Damaged, "the file of C:\\d is a folder of C:\\D\\b.txt", {}, 0},
      {"names that only begin alike", {{"C:\\d", 1}, {"C:\\d!\\x", 2}, {"C:\\d.txt", 4}},
       none, Refuse, false, {}, {}, {}, 7},
      {"a file where a folder must go", ab,
       [](const fs::path& dest) { WriteContents(dest / "d", "a file"); }, Replace, true,
       FailureKind::Exists, "a file stands where a folder must go: ", {}, 0},
      {"a folder where a file must go", ab,
       [](const fs::path& dest) { fs::create_directories(dest / "a.txt"); }, Replace, true,
       FailureKind::Exists, "a folder stands where a file must go: ", {}, 0},
      {"unsafe names are the run's to skip", {{"C:\\..\\x.txt", 5}, {"C:\\a.txt", 1}}, existingA,
       Keep, false, {}, {}, {"C:\\a.txt"}, 0},
  };
  for (const TPlanCase& c : cases) {
    test::TempFolder root("sdf_plan");
    const fs::path dest = root.Path() / "dest";
    fs::create_directories(dest);
    c.disk(dest);
    // Counts files and folders at every depth, so a folder created too early would show as well.
    std::size_t standing = 0;
    for (const auto& item : fs::recursive_directory_iterator(dest)) standing += item.exists();
    try {
      const TOutputPlan plan = PlanOutput(c.entries, root.ProgramPath("dest"), c.existing);
      // Reached only when PlanOutput returns, so a row that expects a refusal fails here.
      EXPECT_FALSE(c.refused) << c.what;
      EXPECT_EQ(plan.Kept, c.kept) << c.what;
      EXPECT_EQ(plan.Bytes, c.bytes) << c.what;
    } catch (const EFailure& failure) {
      EXPECT_TRUE(c.refused) << c.what << ": " << failure.what();
      EXPECT_EQ(failure.Kind(), c.kind) << c.what << ": " << failure.what();
      // Only a piece is compared, because some messages go on with a path inside the temporary
      // folder.
      EXPECT_NE(std::string(failure.what()).find(c.text), std::string::npos)
          << c.what << ": " << failure.what();
    }
    // Checked after a refusal too, since the exception is caught within the loop.
    std::size_t after = 0;
    for (const auto& item : fs::recursive_directory_iterator(dest)) after += item.exists();
    EXPECT_EQ(after, standing) << c.what << ": the first pass writes nothing";
  }
}

// The refusal names the existing files, the first ten of them.
TEST(OutputPlanTest, ListsEveryExistingFile) {
  test::TempFolder root("sdf_plan");
  const fs::path dest = root.Path() / "dest";
  fs::create_directories(dest / "sub");
  std::vector<TPlannedEntry> entries;
  // Fifteen files exceed the ten that are named, which leaves the "5 more" expected below.
  for (int i = 0; i < 15; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    entries.push_back({"C:\\sub\\" + name, 1});
    WriteContents(dest / "sub" / name, "mine");
  }
  try {
    PlanOutput(entries, root.ProgramPath("dest"), Refuse);
    // Without this the test would pass when nothing is thrown.
    ADD_FAILURE() << "not refused";
  } catch (const EFailure& failure) {
    const std::string text = failure.what();
    EXPECT_NE(text.find("15 files exist"), std::string::npos) << text;
    // The comma shows that f0.txt is followed by further names in the list.
    EXPECT_NE(text.find("sub\\f0.txt, "), std::string::npos) << text;
    EXPECT_NE(text.find(" and 5 more"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace sdf::tools
