/*
 * Runs the decryptor window on a headless toolkit and records what it does. Start writes the
 * package and creates the form, QueueExtract lines up the user's input, and Run plays it in the
 * window's loop. Meanwhile FlowToolkit notes changes to the caption, status and bar, and
 * RecordingShell stores shell calls instead of carrying them out. Start comes before the other
 * steps, which use the form's controls.
 */
#include "tests/support/flow_fixture.h"

#include <ostream>

#include "package/records.h"

namespace sdf::test {

::testing::AssertionResult HoldsBytes(const fs::path& path, const std::string& bytes) {
  if (!fs::is_regular_file(path)) return ::testing::AssertionFailure() << path << " is missing";
  const std::string actual = ReadContents(path);
  if (actual == bytes) return ::testing::AssertionSuccess();
  // Only sizes are told; when they are equal, the contents differ.
  return ::testing::AssertionFailure()
         << path << " holds " << actual.size() << " bytes, not the " << bytes.size() << " expected";
}

std::string BitmapFile(int width, int height) {
  // Bitmap rows are padded to 4 bytes: a width of 5 needs 15 and takes 16.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const int pixelBytes = rowBytes * height;
  std::string file(54, '\0');
  auto put = [&file](std::size_t at, std::int32_t value) {
    WriteLe32(reinterpret_cast<std::uint8_t*>(&file[at]), value);
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, 54 + pixelBytes);
  put(10, 54);
  put(14, 40);
  put(18, width);
  put(22, height);
  // Two 16-bit fields in one write; the low half lands first.
  put(26, 1 | (24 << 16));  // planes, bits per pixel
  put(34, pixelBytes);
  file.append(static_cast<std::size_t>(pixelBytes), '\x7F');
  return file;
}

bool ShellCall::operator==(const ShellCall& o) const {
  return Verb == o.Verb && File == o.File && Parameters == o.Parameters && Folder == o.Folder &&
         Show == o.Show;
}

std::ostream& operator<<(std::ostream& out, const ShellCall& c) {
  return out << "{" << c.Verb << ", " << c.File << ", " << c.Parameters << ", " << c.Folder << ", "
             << c.Show << "}";
}

void RecordingShell::Execute(const std::string& verb, const std::string& file,
                             const std::string& parameters, const std::string& folder, int show) {
  Calls.push_back({verb, file, parameters, folder, show});
}

void FlowToolkit::SetText(tk::ControlId id, const std::string& text) {
  if (id == Window) Marks.push_back({true, false, 0, text, Clock()});
  if (id == Status) Marks.push_back({false, true, 0, text, Clock()});
  HeadlessToolkit::SetText(id, text);
}

void FlowToolkit::SetProgress(tk::ControlId id, int position) {
  if (id == Bar) Marks.push_back({false, false, position, {}, Clock()});
  HeadlessToolkit::SetProgress(id, position);
}

// Returns the bar positions that are not followed by a caption with the same percentage. Bar 40,
// caption "40 %", bar 70, caption "41 %" gives only 70. Status marks are dropped first, so that
// one between a bar position and its caption does not part the pair.
std::vector<int> FlowToolkit::OverallPositions() const {
  std::vector<Mark> marks;
  for (const Mark& mark : Marks)
    if (!mark.Status) marks.push_back(mark);
  std::vector<int> positions;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].Caption) continue;
    const bool captioned = i + 1 < marks.size() && marks[i + 1].Caption &&
                           marks[i + 1].Text == std::to_string(marks[i].Progress) + " %";
    if (!captioned) positions.push_back(marks[i].Progress);
  }
  return positions;
}

FlowTest::FlowTest()
    : Tmp(Root.Path() / "tmp"),
      ProgramFolder(Root.Path() / "program"),
      PackageFile(ProgramFolder / "package.exe"),
      Dest(Root.Path() / "out"),
      temp_(Tmp) {
  fs::create_directories(ProgramFolder);
  savedCurrentFolder_ = fs::current_path();
  // Each reading of the clock one pacing interval later: the window shows every report.
  Tk.SetClockStep(kProgressInterval);
  Package.Picture = BitmapFile(4, 3);
  Package.RichText = "{\\rtf1\\ansi Willkommen}";
}

FlowTest::~FlowTest() {
  // The form goes first, while the toolkit, shell and marks it was given still exist.
  Form.reset();
  std::error_code ignored;
  // The overload with an error code does not throw when the folder cannot be restored; an
  // exception leaving a destructor would end the test program.
  fs::current_path(savedCurrentFolder_, ignored);
}

void FlowTest::PointTempAt(const fs::path& folder) { PointTempVariablesAt(folder); }

// Changes to Package must be made before this call, which writes the file and fills Layout.
TDecryptorForm& FlowTest::Start() {
  Package.WriteTo(PackageFile, &Layout);
  Form = std::make_unique<TDecryptorForm>(Tk, Shell, ProgramPathOf(PackageFile), Marks);
  // The ids come from the finished form, so texts and positions set by its constructor are not
  // matched against them.
  Tk.Window = W().MainWindow;
  Tk.Bar = W().ProgressBar;
  Tk.Status = W().StatusLabel;
  return *Form;
}

void FlowTest::Run() { Tk.RunLoop(W().MainWindow); }

// Queues without running, so a test can add further input before Run.
void FlowTest::QueueExtract(const std::string& password) {
  Tk.Queue(tk::user::Type(W().DestinationEdit, ProgramDest()));
  Tk.Queue(tk::user::Type(W().PasswordEdit, password));
  Tk.Queue(tk::user::Click(W().OkButton));
}

void FlowTest::Extract(const std::string& password) {
  QueueExtract(password);
  Run();
}

std::vector<unsigned> FlowTest::Beeps() const {
  std::vector<unsigned> types;
  for (const tk::Beeped& beep : Tk.EventsOf<tk::Beeped>()) types.push_back(beep.Type);
  return types;
}

std::vector<fs::path> FlowTest::TempLeftovers() const {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Tmp)) {
    // The folder sfd_inst may stay behind and does not count. The listing does not descend, so its
    // contents are not reported either.
    if (entry.path().filename() != "sfd_inst") files.push_back(entry.path());
  }
  return files;
}

}  // namespace sdf::test
