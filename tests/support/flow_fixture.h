// The program's flow through the headless toolkit and the real platform layer, on real
// folders: each test gets a private folder holding the package, a private temporary folder
// (TMP, TEMP and TMPDIR point at it) and a shell that records instead of starting anything.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/decryptor_form.h"
#include "os/system.h"
#include "tests/support/builder_entry.h"
#include "tests/support/package_builder.h"
#include "tests/support/recording_marks.h"
#include "tests/support/temp_folder.h"
#include "toolkit/headless/headless.h"

namespace sdf::test {

namespace fs = std::filesystem;

// path is a file holding exactly bytes.
::testing::AssertionResult HoldsBytes(const fs::path& path, const std::string& bytes);
// A 24-bit Windows bitmap file of width by height pixels.
std::string BitmapFile(int width, int height);

struct ShellCall {
  std::string Verb, File, Parameters, Folder;
  int Show = 0;
  bool operator==(const ShellCall& other) const;
};
std::ostream& operator<<(std::ostream& out, const ShellCall& call);

class RecordingShell : public os::Shell {
 public:
  void Execute(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int show) override;
  std::vector<ShellCall> Calls;
};

// The headless toolkit, also keeping the order of bar positions and window captions, so that
// the run's overall positions (a bar position without a caption) can be told apart.
class FlowToolkit : public tk::HeadlessToolkit {
 public:
  struct Mark {
    bool Caption = false;  // the window's caption, else the bar's position or the status
    bool Status = false;   // the status line's text (in Text)
    int Progress = 0;
    std::string Text;
    std::int64_t At = 0;  // the clock
  };
  void SetText(tk::ControlId id, const std::string& text) override;
  void SetProgress(tk::ControlId id, int position) override;
  // Bar positions not followed at once by their " %" caption.
  std::vector<int> OverallPositions() const;

  tk::ControlId Window = tk::kNoControl;
  tk::ControlId Bar = tk::kNoControl;
  tk::ControlId Status = tk::kNoControl;
  std::vector<Mark> Marks;
};

class FlowTest : public ::testing::Test {
 protected:
  FlowTest();
  ~FlowTest() override;

  // Points TMP, TEMP and TMPDIR at folder (Tmp to begin with).
  void PointTempAt(const fs::path& folder);
  // Writes Package and starts the program on it, up to its message loop.
  TDecryptorForm& Start();
  // The loop, until the script has run or the window has closed.
  void Run();
  // Queues typing Dest and password and clicking OK.
  void QueueExtract(const std::string& password = "secret");
  // The same, and runs the loop.
  void Extract(const std::string& password = "secret");

  const WindowControls& W() const { return Form->Controls(); }
  const tk::ControlState& Control(tk::ControlId id) const { return Tk.State(id); }
  std::vector<tk::BoxShown> Boxes() const { return Tk.EventsOf<tk::BoxShown>(); }
  std::vector<unsigned> Beeps() const;
  // Files left in the private temporary folder, outside the setup folder.
  std::vector<fs::path> TempLeftovers() const;
  // The destination folder as the program spells it, for DestinationEdit.
  std::string ProgramDest() const { return ProgramPathOf(Dest); }

  TempFolder Root;
  fs::path Tmp, ProgramFolder, PackageFile, Dest;
  PackageBuilder Package;
  PackageLayout Layout;
  FlowToolkit Tk;
  RecordingShell Shell;
  RecordingMarks Marks;  // the package file has none unless a test gives it one
  std::unique_ptr<TDecryptorForm> Form;

 private:
  ScopedTempFolder temp_;  // TMP, TEMP and TMPDIR at Tmp, as they were afterwards
  fs::path savedCurrentFolder_;
};

}  // namespace sdf::test
