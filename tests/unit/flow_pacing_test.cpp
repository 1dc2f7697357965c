// A run whose reports come faster than the window is given them: the clock moves 1 ms per
// reading, so about forty reports pass between two updates of the window.
#include <memory>

#include "tests/support/flow_fixture.h"
#include "ui/progress_display.h"

namespace sdf::test {
namespace {

constexpr int kEntries = 12;

class Paced : public FlowTest {
 protected:
  void SetUp() override {
    for (int i = 1; i <= kEntries; ++i) {
      // Stored and packed entries of a hundred cipher blocks and more.
      Package.Add(Entry("C:\\f" + std::to_string(i) + ".txt",
                        std::string(1600 + 4000 * (i % 3), static_cast<char>('a' + i)), i % 2));
    }
    Start();
    Tk.SetClockStep(1);
  }
  std::vector<FlowToolkit::Mark> Captions(const FlowToolkit& toolkit) const {
    std::vector<FlowToolkit::Mark> captions;
    for (const auto& mark : toolkit.Marks)
      if (mark.Caption) captions.push_back(mark);
    return captions;
  }
};

// The same package through a second window whose clock shows every report.
struct UnpacedRun {
  explicit UnpacedRun(const fs::path& package, const std::string& dest) {
    Tk.SetClockStep(kProgressInterval);
    Form = std::make_unique<TDecryptorForm>(Tk, Shell, ProgramPathOf(package));
    Tk.Window = Form->Controls().MainWindow;
    Tk.Bar = Form->Controls().ProgressBar;
    Tk.Queue(tk::user::Type(Form->Controls().DestinationEdit, dest));
    Tk.Queue(tk::user::Type(Form->Controls().PasswordEdit, "secret"));
    Tk.Queue(tk::user::Click(Form->Controls().OkButton));
    Tk.RunLoop(Form->Controls().MainWindow);
  }
  FlowToolkit Tk;
  RecordingShell Shell;
  std::unique_ptr<TDecryptorForm> Form;
};

TEST_F(Paced, WindowEndsAsIfEveryReportHadBeenShown) {
  Extract();
  const UnpacedRun unpaced(PackageFile, ProgramPathOf(Root.Path() / "unpaced"));
  const WindowControls& u = unpaced.Form->Controls();

  for (int i = 1; i <= kEntries; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    EXPECT_TRUE(HoldsBytes(Dest / name, Package.Entries[i - 1].Contents)) << name;
  }
  EXPECT_EQ(Control(W().MainWindow).Text, unpaced.Tk.State(u.MainWindow).Text);
  EXPECT_EQ(Control(W().ProgressBar).Progress, unpaced.Tk.State(u.ProgressBar).Progress);
  // The status line's last text from the reports, then the run's own last one.
  const auto& paced = Control(W().StatusLabel).TextHistory;
  const auto& every = unpaced.Tk.State(u.StatusLabel).TextHistory;
  ASSERT_GE(paced.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(paced.end() - 2, paced.end()),
            std::vector<std::string>(every.end() - 2, every.end()));
  EXPECT_TRUE(Tk.Closed());

  const auto captions = Captions(Tk);
  EXPECT_LT(captions.size() * 10, Captions(unpaced.Tk).size());
  // Updates at least an interval apart; only the last one, at the run's end, may come sooner.
  for (std::size_t i = 1; i + 1 < captions.size(); ++i)
    EXPECT_GE(captions[i].At - captions[i - 1].At, kProgressInterval) << i;
}

TEST_F(Paced, AbbruchIsStillTakenDuringAnEntry) {
  QueueExtract();
  Tk.When([this] { return Form->State().CurrentName == "f3.txt"; },
          tk::user::Click(W().ExitButton));
  Run();
  for (int i = 1; i <= kEntries; ++i)
    EXPECT_EQ(fs::exists(Dest / ("f" + std::to_string(i) + ".txt")), i <= 3) << i;
  EXPECT_TRUE(Shell.Calls.empty());
  EXPECT_TRUE(Tk.Closed());
}

}  // namespace
}  // namespace sdf::test
