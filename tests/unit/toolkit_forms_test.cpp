// The form's controls on the headless backend: what a press, a key, a selection and a drop do,
// and the file dialogs' scripted answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/headless/headless.h"

namespace tk {
namespace {

// Tab stops are on by default here, so a window has to pass false to stay out of the tab order.
ControlOptions Options(ControlKind kind, ControlId parent, bool tabStop = true) {
  ControlOptions options;
  options.Kind = kind;
  options.Parent = parent;
  options.TabStop = tabStop;
  return options;
}

class FormControls : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = tk.Create(Options(ControlKind::Window, kNoControl, false), {});
    List = tk.Create(Options(ControlKind::List, Window), {});
    Handlers boxOn;
    // The handler looks up Box when it runs, not when it is built, so it can be set up before
    // Create has returned the id.
    boxOn.Click = [this] { seenOnClick.push_back(tk.Checked(Box)); };
    Box = tk.Create(Options(ControlKind::CheckBox, Window), boxOn);
    tk.SetRows(List, {{"a.txt", "1 B"}, {"b.txt", "2 B"}, {"c.txt", "3 B"}});
  }

  HeadlessToolkit tk;
  ControlId Window = 0, List = 0, Box = 0;
  std::vector<bool> seenOnClick;
};

TEST_F(FormControls, APressOrSpaceTicksTheBoxBeforeItsHandlerRunsAndADisabledBoxStays) {
  // The click and the two spaces toggle the box three times, and each handler call already sees
  // the new state: true, false, true.
  tk.Queue(user::Click(Box));
  tk.Queue(user::PressKey(key::Space));  // the click focused it
  tk.Queue(user::PressKey(key::Space));
  tk.RunLoop(Window);
  EXPECT_EQ(seenOnClick, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(tk.Focused(), Box);

  tk.SetEnabled(Box, false);
  // One ProcessMessages uses up this step, yet the tick and the count of three handler calls stay
  // as they were.
  tk.Queue(user::Click(Box));
  tk.ProcessMessages();
  EXPECT_TRUE(tk.Checked(Box));
  EXPECT_EQ(seenOnClick.size(), 3u);
}

TEST_F(FormControls, TheListKeepsItsSelectionWithinItsRowsAndTheArrowKeys) {
  // With three rows the valid indices are 0 to 2, so 7 and -1 fall away and 2, 0 stay in the order
  // given.
  tk.Queue(user::Select(List, {2, 0, 7, -1}));
  tk.Queue(user::PressKey(key::Down));
  tk.RunLoop(Window);
  EXPECT_EQ(tk.SelectedRows(List), (std::vector<int>{2, 0}));
  EXPECT_EQ(tk.Focused(), List) << "an arrow key moved the focus out of the list";

  // Row 0 was selected and still exists, but replacing the rows clears the whole selection anyway.
  tk.SetRows(List, {{"a.txt", "1 B"}});
  EXPECT_TRUE(tk.SelectedRows(List).empty()) << "new rows keep a selection of the old ones";
  EXPECT_THROW(tk.SetRows(Box, {}), std::invalid_argument);
  // The step is refused when it is queued, before any loop could run it.
  EXPECT_THROW(tk.Queue(user::Select(Box, {0})), std::invalid_argument);
}

TEST_F(FormControls, DroppedFilesReachTheWindowsHandlerOnlyWhileItTakesInput) {
  std::vector<std::vector<std::string>> drops;
  tk.AcceptDrops(Window, [&](const std::vector<std::string>& paths) { drops.push_back(paths); });
  tk.Queue(user::Drop(Window, {"C:\\a\\x.txt", "C:\\a\\y"}));
  tk.RunLoop(Window);
  tk.SetEnabled(Window, false);
  tk.Queue(user::Drop(Window, {"C:\\z.txt"}));
  tk.ProcessMessages();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], (std::vector<std::string>{"C:\\a\\x.txt", "C:\\a\\y"}));
}

TEST_F(FormControls, FileDialogsTakeTheScriptedFilesInOrderAndAreCancelledWithout) {
  // Open and save dialogs draw on one queue, an entry per dialog. The single-file dialog takes
  // only the first path of its entry, and the last two dialogs find the queue empty.
  tk.AnswerFiles({"C:\\p.png", "C:\\q.png"});
  tk.AnswerFiles({"C:\\p.png", "C:\\q.png"});
  tk.AnswerFiles({"C:\\out.exe"});
  EXPECT_EQ(tk.OpenFiles(Window, "Add files", {}, true).size(), 2u);
  EXPECT_EQ(tk.OpenFiles(Window, "Picture", {}, false), std::vector<std::string>{"C:\\p.png"});
  EXPECT_EQ(tk.SaveFile(Window, "Save as", {}, "C:\\r.exe"), std::optional<std::string>("C:\\out.exe"));
  EXPECT_EQ(tk.SaveFile(Window, "Save as", {}, "C:\\r.exe"), std::nullopt);
  EXPECT_TRUE(tk.OpenFiles(Window, "Add files", {}, true).empty());

  // Cancelled dialogs are logged too, so three answers still give five events. Index 2 is the
  // first save and index 3 the cancelled one.
  const auto asked = tk.EventsOf<FileAsked>();
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_TRUE(asked[2].Save);
  EXPECT_EQ(asked[2].Suggested, "C:\\r.exe");
  EXPECT_TRUE(asked[3].Answer.empty());
}

TEST(AccessKeys, AltWithALetterReachesItsControlOrTheTabStopAfterItsLabel) {
  HeadlessToolkit tk;
  const ControlId window = tk.Create(Options(ControlKind::Window, kNoControl, false), {});
  auto keyed = [&](ControlKind kind, char key, Handlers on = {}) {
    ControlOptions options = Options(kind, window, kind != ControlKind::Label);
    options.AccessKey = key;
    return tk.Create(options, std::move(on));
  };
  // Creation order matters: the edit must come right after the label to be the tab stop its key
  // reaches.
  keyed(ControlKind::Label, 'P');
  const ControlId edit = tk.Create(Options(ControlKind::Edit, window), {});
  int clicks = 0;
  Handlers on;
  on.Click = [&] { ++clicks; };
  keyed(ControlKind::Button, 'G', on);
  const ControlId box = keyed(ControlKind::CheckBox, 'W');
  // This button shares the handler of 'G', so a press that got through while it is disabled would
  // make clicks 2.
  const ControlId off = keyed(ControlKind::Button, 'X', on);
  tk.SetEnabled(off, false);
  const HeldModifiers alt{false, false, true};

  tk.Queue(user::PressKey('P', alt));
  tk.RunLoop(window);
  EXPECT_EQ(tk.Focused(), edit) << "a label's key focuses the field after it";
  // The lower-case letter matches the access key 'G'.
  tk.Queue(user::PressKey('g', alt));
  tk.Queue(user::PressKey('W', alt));
  tk.Queue(user::PressKey('X', alt));  // disabled: nothing happens
  tk.Queue(user::PressKey('Q', alt));  // no such key
  tk.RunLoop(window);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(tk.Checked(box));
  EXPECT_EQ(tk.Focused(), box);
}

}  // namespace
}  // namespace tk
