// A close posted to the window (Task Manager's End task, a logoff) while a box or the folder
// dialog is open: the box's own loop delivers it, and it must wait until the handler that
// opened the box has run to its end; the window then closes. Under ASan a close taken at once
// shows as the run's use of the package it has just freed.
#include <algorithm>
#include <functional>
#include <variant>

#include "os/file.h"
#include "package/records.h"
#include "tests/support/flow_fixture.h"

namespace sdf::test {
namespace {

using tk::user::Click;
using tk::user::PostedClose;
using tk::user::Type;

class CloseWhileOpen;

struct OpenBoxCase {
  const char* Name;
  // Prepares the package and the script up to the click that opens the box or dialog.
  std::function<void(CloseWhileOpen&)> Open;
  bool FolderDialog;
  // What the handler does after the box, which must have happened before the window closed.
  std::function<void(CloseWhileOpen&)> Check;
};

std::ostream& operator<<(std::ostream& out, const OpenBoxCase& c) { return out << c.Name; }

class CloseWhileOpen : public FlowTest, public ::testing::WithParamInterface<OpenBoxCase> {
 public:
  using FlowTest::Control;
  using FlowTest::Dest;
  using FlowTest::Form;
  using FlowTest::Layout;
  using FlowTest::Package;
  using FlowTest::PackageFile;
  using FlowTest::QueueExtract;
  using FlowTest::Root;
  using FlowTest::Start;
  using FlowTest::TempLeftovers;
  using FlowTest::Tk;
  using FlowTest::W;
};

TEST_P(CloseWhileOpen, WaitsUntilTheHandlerHasReturnedThenCloses) {
  Package.Add(Entry("C:\\a.txt", "alpha"));
  GetParam().Open(*this);
  Tk.Queue(PostedClose(W().MainWindow));
  Tk.Queue(Click(W().OkButton));  // input the person would give later: never taken
  Run();

  const auto& events = Tk.Events();
  const auto shown = std::find_if(events.begin(), events.end(), [](const tk::Event& e) {
    return std::holds_alternative<tk::BoxShown>(e) || std::holds_alternative<tk::FolderAsked>(e);
  });
  ASSERT_NE(shown, events.end());
  EXPECT_EQ(std::holds_alternative<tk::FolderAsked>(*shown), GetParam().FolderDialog);
  const auto destroyed = std::find_if(events.begin(), events.end(), [](const tk::Event& e) {
    return std::holds_alternative<tk::WindowDestroyed>(e);
  });
  ASSERT_NE(destroyed, events.end()) << "the window did not close";
  EXPECT_LT(shown, destroyed) << "the window closed before the box was answered";
  EXPECT_EQ(Boxes().size() + Tk.EventsOf<tk::FolderAsked>().size(), 1u);
  EXPECT_EQ(Tk.PendingSteps(), 1u);
  EXPECT_FALSE(Form->State().Busy);
  EXPECT_TRUE(TempLeftovers().empty());
  GetParam().Check(*this);
}

void PatchMagic(CloseWhileOpen& t) {
  std::string file = ReadContents(t.PackageFile);
  PatchLe32(file, t.Layout.MagicAt, 0);
  WriteContents(t.PackageFile, file);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, CloseWhileOpen,
    ::testing::Values(
        OpenBoxCase{"WrongPasswordBox",
                    [](CloseWhileOpen& t) {
                      t.Start();
                      t.QueueExtract("falsch");
                    },
                    false,
                    [](CloseWhileOpen& t) {
                      EXPECT_EQ(t.Form->State().FailedAttempts, 1);
                      EXPECT_FALSE(fs::exists(t.Dest / "a.txt"));
                    }},
        OpenBoxCase{"InvalidFileBox",
                    [](CloseWhileOpen& t) {
                      t.Start();
                      PatchMagic(t);
                      t.QueueExtract();
                    },
                    false, [](CloseWhileOpen& t) { EXPECT_FALSE(fs::exists(t.Dest / "a.txt")); }},
        OpenBoxCase{"DecryptionErrorBox",
                    [](CloseWhileOpen& t) {
                      BuilderEntry damaged = Entry("C:\\b.txt", std::string(4000, 'b'), true);
                      damaged.Data = "\x78\x9C" + std::string(600, '\x07');
                      t.Package.Add(damaged);
                      t.Start();
                      t.QueueExtract();
                    },
                    false,
                    [](CloseWhileOpen& t) {
                      EXPECT_TRUE(HoldsBytes(t.Dest / "a.txt", "alpha"));
                      // Set after the box: the handler ran on to its end.
                      EXPECT_EQ(t.Control(t.W().ExitButton).Text, "Beenden");
                    }},
        OpenBoxCase{"EmptyPasswordBox",
                    [](CloseWhileOpen& t) {
                      t.Start();
                      t.Tk.Queue(Click(t.W().OkButton));
                    },
                    false,
                    [](CloseWhileOpen& t) {
                      EXPECT_EQ(t.Tk.Focused(), t.W().PasswordEdit);  // moved after the box
                    }},
        OpenBoxCase{"FolderDialog",
                    [](CloseWhileOpen& t) {
                      t.Start();
                      t.Tk.AnswerFolder(ProgramPathOf(t.Root.Path() / "chosen"));
                      t.Tk.Queue(Click(t.W().BrowseButton));
                    },
                    true,
                    [](CloseWhileOpen& t) {
                      EXPECT_EQ(t.Control(t.W().DestinationEdit).Text,
                                ProgramPathOf(t.Root.Path() / "chosen"));
                    }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sdf::test
