// The follow-up actions of a complete run, through a shell that records instead of starting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/after_extraction.h"

namespace sdf {
namespace {

// Stands in for the system shell, so the tests can check what would be started without starting
// it.
class RecordingShell : public os::Shell {
 public:
  void Execute(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int show) override {
    // An empty argument leaves nothing between two bars, so "||" in an expected text means an
    // empty field.
    calls.push_back(verb + "|" + file + "|" + parameters + "|" + folder + "|" +
                    std::to_string(show));
  }
  std::vector<std::string> calls;
};

TEST(FollowUpActionsTest, MessageFileFirstThenTheMarkedFileOrTheFolderView) {
  // The marked file is opened in its own folder, and the folder view comes only when there is no
  // such file. A message file replaces neither; it is opened before them.
  const struct {
    const char* message;
    const char* run;
    const char* dir;
    std::vector<std::string> calls;
  } cases[] = {
      {"", "D:\\x\\setup\\go.exe", "D:\\x\\", {"Open|D:\\x\\setup\\go.exe||D:\\x\\setup\\|1"}},
      {"", "", "D:\\x\\", {"open|explorer.exe|/n,/e,D:\\x\\||1"}},
      {"D:\\x\\12MSGevt.txt", "D:\\x\\go.exe", "D:\\x\\",
       {"Open|D:\\x\\12MSGevt.txt||D:\\x\\|1", "Open|D:\\x\\go.exe||D:\\x\\|1"}},
      {"D:\\x\\doc\\12msgevt.TXT", "", "D:\\x\\",
       {"Open|D:\\x\\doc\\12msgevt.TXT||D:\\x\\doc\\|1", "open|explorer.exe|/n,/e,D:\\x\\||1"}},
      {"", "", "", {}},
  };
  for (const auto& c : cases) {
    ExtractionResult result;
    result.MessageFile = c.message;
    result.RunFile = c.run;
    result.ExtractedDir = c.dir;
    RecordingShell shell;
    RunFollowUpActions(shell, result);
    // Comparing the whole list checks order and number as well, so an extra call fails too.
    EXPECT_EQ(shell.calls, c.calls) << c.message << " / " << c.run << " / " << c.dir;
  }
}

TEST(FollowUpActionsTest, TheFolderViewTakesTheFolderPartOfItsPath) {
  RecordingShell shell;
  // The file name is dropped and the closing backslash stays.
  OpenFolderView(shell, "C:\\Temp\\sfd_inst\\readme.txt");
  EXPECT_EQ(shell.calls,
            std::vector<std::string>{"open|explorer.exe|/n,/e,C:\\Temp\\sfd_inst\\||1"});
}

}  // namespace
}  // namespace sdf
