// A run whose reports come faster than the window is given them: the clock moves 1 ms per
// reading, so about forty reports pass between two updates of the window.
#include <cstdlib>
#include <map>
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
  // Updates at least an interval apart, but for a phase's end, drawn when the next phase
  // begins, and the run's end: neither comes in a burst, the next update waits an interval.
  for (std::size_t i = 2; i + 1 < captions.size(); ++i) {
    const bool sooner = captions[i - 1].At - captions[i - 2].At < kProgressInterval;
    if (sooner) {
      EXPECT_GE(captions[i].At - captions[i - 1].At, kProgressInterval) << i;
    }
  }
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

// Long phases beside short ones, on a clock of 1 ms per reading: a large packed entry (its
// decryption and its inflation each outlast the interval), a large stored entry (its file is
// written without a report) and small entries.
class LongPhases : public FlowTest {
 protected:
  // What the window shows as each file is complete and marked, which is what it showed while
  // the file was written: nothing is drawn in between.
  struct ShownWhenWritten : RecordingMarks {
    explicit ShownWhenWritten(const FlowToolkit& tk) : Tk(tk) {}
    void Write(const std::string& path, const std::string& mark) override {
      const std::string name = path.substr(path.find_last_of('\\') + 1);
      Caption[name] = Tk.State(Tk.Window).Text;
      Status[name] = Tk.State(Tk.Status).Text;
      RecordingMarks::Write(path, mark);
    }
    const FlowToolkit& Tk;
    std::map<std::string, std::string> Caption, Status;
  };

  void RunAll() {
    Package.Add(Entry("C:\\a.txt", "small one"));
    Package.Add(Entry("C:\\big.bin", Noise(3584 * 1024, 1), true));
    Package.Add(Entry("C:\\b.txt", std::string(3000, 'b'), true));
    Package.Add(Entry("C:\\stored.bin", Noise(2048 * 1024, 2), false));
    Package.Add(Entry("C:\\c.txt", "small three"));
    Package.WriteTo(PackageFile, &Layout);
    Shown.Given[ProgramPathOf(PackageFile)] = "[ZoneTransfer]\r\nZoneId=3\r\n";
    Form = std::make_unique<TDecryptorForm>(Tk, Shell, ProgramPathOf(PackageFile), Shown);
    Tk.Window = W().MainWindow;
    Tk.Bar = W().ProgressBar;
    Tk.Status = W().StatusLabel;
    Tk.SetClockStep(1);
    Extract();
    ASSERT_TRUE(Tk.Closed());
  }

  static std::string Noise(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<char>(seed >> 24);
    }
    return bytes;
  }

  // The first mark at or after from that shows this status text; Marks.size() when none does.
  std::size_t StatusMark(const std::string& text, std::size_t from = 0) const {
    for (std::size_t i = from; i < Tk.Marks.size(); ++i)
      if (Tk.Marks[i].Status && Tk.Marks[i].Text == text) return i;
    return Tk.Marks.size();
  }

  ShownWhenWritten Shown{Tk};
};

TEST_F(LongPhases, EachShowsItsTextWhileItLastsAndItsEndBeforeTheNext) {
  RunAll();
  const auto& marks = Tk.Marks;
  const std::size_t decrypting = StatusMark("Entschl\xFCssle big.bin");
  const std::size_t inflating = StatusMark("Dekomprimiere big.bin", decrypting);
  const std::size_t stored = StatusMark("Entschl\xFCssle stored.bin", inflating);
  ASSERT_LT(decrypting, marks.size()) << "the decryption of big.bin never showed its text";
  ASSERT_LT(inflating, marks.size()) << "the inflation of big.bin never showed its text";
  ASSERT_LT(stored, marks.size()) << "the decryption of stored.bin never showed its text";

  // The decryption's end, drawn before the inflation's text: its 100 %, then the run's overall
  // position, in the order they were reported.
  std::size_t end = inflating;
  while (end > decrypting && !(marks[end].Caption && marks[end].Text == "100 %")) --end;
  ASSERT_GT(end, decrypting) << "the decryption's 100 % was never drawn";
  ASSERT_LT(end + 1, inflating);
  EXPECT_FALSE(marks[end + 1].Caption || marks[end + 1].Status);
  EXPECT_EQ(marks[end + 1].At, marks[end].At) << "one update, the caption first";
  EXPECT_LT(marks[end + 1].Progress, 100) << "the overall position follows the caption";

  // The inflation's end (its last percentage, reported before its last chunk) is drawn
  // before the text of the next phase.
  std::size_t after = inflating + 1;
  while (after < marks.size() && !marks[after].Status) ++after;
  std::string lastCaption;
  for (std::size_t i = inflating; i < after; ++i)
    if (marks[i].Caption) lastCaption = marks[i].Text;
  EXPECT_GE(std::atoi(lastCaption.c_str()), 95) << lastCaption;

  // While stored.bin's file is written, the caption reads the end of its decryption.
  EXPECT_EQ(Shown.Caption["stored.bin"], "100 %");
  EXPECT_EQ(Shown.Status["stored.bin"], "Entschl\xFCssle stored.bin");
  EXPECT_TRUE(HoldsBytes(Dest / "stored.bin", Package.Entries[3].Contents));
}

}  // namespace
}  // namespace sdf::test
