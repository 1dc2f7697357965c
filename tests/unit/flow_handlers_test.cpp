// The window's small handlers: Enter keys, the reveal button, the links and the folder dialog.
#include "package/records.h"
#include "tests/support/flow_fixture.h"
#include "ui/window.h"

namespace sdf::test {
namespace {

using tk::user::Click;
using tk::user::KeyUp;
using tk::user::Type;

constexpr int kEnter = 13;

// Focus is a pointer to a member because the table is built before a window exists. The test turns
// it into a real control with W().*c.Focus once Start() has run.
struct EnterCase {
  const char* Name;
  bool Setup;
  const char* Password;
  int Key;
  tk::ControlId WindowControls::*Focus;  // where the focus ends
};

// Lets GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EnterCase& c) { return out << c.Name; }

class PasswordEnter : public FlowTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(PasswordEnter, MovesTheFocusOnWithoutARun) {
  const EnterCase& c = GetParam();
  // The magic decides the mode and belongs to the package, so it is set before Start(). In setup
  // mode Enter goes from the password straight to the OK button, past the destination field.
  if (c.Setup) Package.Magic = SdfMagicSetup;
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  Tk.Queue(Type(W().PasswordEdit, c.Password));
  Tk.Queue(KeyUp(W().PasswordEdit, c.Key));
  Run();
  EXPECT_EQ(Tk.Focused(), W().*c.Focus);
  // The password typed in the first two cases is the right one, so a run started by mistake would
  // leave this file behind.
  EXPECT_FALSE(fs::exists(Dest / "a.txt"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(Tk.CloseRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Flow, PasswordEnter,
    ::testing::Values(EnterCase{"WithText", false, "secret", kEnter,
                                &WindowControls::DestinationEdit},
                      EnterCase{"InSetupMode", true, "secret", kEnter, &WindowControls::OkButton},
                      EnterCase{"OnAnEmptyField", false, "", kEnter, &WindowControls::PasswordEdit},
                      EnterCase{"AnotherKey", false, "secret", 'A', &WindowControls::PasswordEdit}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlowTest, EnterOnOkStartsTheRunLikeAClick) {
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  Tk.Queue(Type(W().DestinationEdit, ProgramDest()));
  Tk.Queue(Type(W().PasswordEdit, "secret"));
  // A space released on the button must not start a run. Checking this first shows that the run
  // further down comes from Enter and not from just any key.
  Tk.Queue(KeyUp(W().OkButton, ' '));
  Run();
  EXPECT_FALSE(fs::exists(Dest / "a.txt"));
  Tk.Queue(KeyUp(W().OkButton, kEnter));
  Run();
  EXPECT_TRUE(HoldsBytes(Dest / "a.txt", "alpha"));
  EXPECT_TRUE(Tk.Closed());
}

TEST_F(FlowTest, TheReturnThatClosedTheErrorBoxStartsNoSecondRun) {
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  Tk.Queue(Type(W().DestinationEdit, ProgramDest()));
  Tk.Queue(Type(W().PasswordEdit, "geheim"));
  Tk.Queue(Click(W().OkButton));
  // The previous test shows that Enter on this button starts a run. Here the key went down while
  // the box was open, so its release must not count; a second run would add another box and
  // another failed attempt.
  Tk.Queue(tk::user::ReleaseKey(kEnter));  // the box's Return, released on the button
  Run();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Form->State().FailedAttempts, 1);
}

TEST_F(FlowTest, TwoRevealClicksMaskWithAnAsterisk) {
  Start();
  Tk.Queue(Click(W().RevealButton));
  Run();
  // A zero character means no mask. The field starts hidden, so the first click shows the text and
  // the second hides it again, with one change of the character per click.
  EXPECT_EQ(Control(W().PasswordEdit).PasswordChar, '\0');
  EXPECT_FALSE(Form->State().PasswordHidden);
  Tk.Queue(Click(W().RevealButton));
  Run();
  EXPECT_EQ(Control(W().PasswordEdit).PasswordChar, '*');
  EXPECT_EQ(Control(W().PasswordEdit).PasswordCharCalls, 2);
  EXPECT_TRUE(Form->State().PasswordHidden);
}

TEST_F(FlowTest, LinksGoToTheShell) {
  // The window's own link comes from the package, the other from the rich text. Both must reach
  // the shell unchanged and in click order, and neither closes the window.
  Package.LinkUrl = "https://packager.example.invalid/";
  Start();
  Tk.Queue(Click(W().LinkLabel));
  Tk.Queue(tk::user::ClickLink(W().RichTextView, "http://docs.example.invalid/x"));
  Run();
  const std::vector<ShellCall> expected = {
      {"open", "https://packager.example.invalid/", "", "", 5},
      {"open", "http://docs.example.invalid/x", "", "", 5},
  };
  EXPECT_EQ(Shell.Calls, expected);
  EXPECT_FALSE(Tk.CloseRequested());
}

TEST_F(FlowTest, ChosenFolderReplacesTheDestination) {
  Start();
  Tk.AnswerFolder(ProgramPathOf(Root.Path() / "chosen"));
  // The answers are used in order: the first dialog returns a folder, the second is cancelled. A
  // cancel must leave the earlier choice in place, and the count of two below proves that the
  // second dialog did open.
  Tk.AnswerFolder(std::nullopt);
  Tk.Queue(Type(W().DestinationEdit, "typed"));
  Tk.Queue(Click(W().BrowseButton));
  Run();
  EXPECT_EQ(Control(W().DestinationEdit).Text, ProgramPathOf(Root.Path() / "chosen"));
  Tk.Queue(Click(W().BrowseButton));
  Run();
  EXPECT_EQ(Control(W().DestinationEdit).Text, ProgramPathOf(Root.Path() / "chosen"));
  const auto asked = Tk.EventsOf<tk::FolderAsked>();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Owner, W().MainWindow);
  EXPECT_EQ(asked[0].Title, "Bitte Zielverzeichnis ausw\xE4hlen");
}

TEST_F(FlowTest, FolderChosenDuringARunDoesNotMoveIt) {
  for (int i = 1; i <= 3; ++i) {
    Package.Add(Entry("C:\\f" + std::to_string(i) + ".txt", std::string(20000, char('0' + i))));
  }
  Start();
  const fs::path other = Root.Path() / "other";
  Tk.AnswerFolder(ProgramPathOf(other));
  QueueExtract();
  // The click waits until the first file is being worked on, so two files are still to come when
  // the field changes. They must still go to the folder the run started with, and the newly chosen
  // one is not even created.
  Tk.When([this] { return Form->State().CurrentName == "f1.txt"; }, Click(W().BrowseButton));
  Run();
  EXPECT_EQ(Control(W().DestinationEdit).Text, ProgramPathOf(other));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(fs::exists(Dest / ("f" + std::to_string(i) + ".txt")));
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(FlowTest, ExitOutsideARunCloses) {
  Start();
  Tk.Queue(Click(W().ExitButton));
  Run();
  EXPECT_TRUE(Tk.Closed());
  // With no run in progress, Exit closes the window at once and asks nothing.
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace sdf::test
