// A run through the window: the checks before extraction, the destination, the files written,
// the bar, cancelling, Turbo, setup mode, the follow-up actions and failing entries.
#include <algorithm>
#include <functional>

#include "os/file.h"
#include "package/records.h"
#include "tests/support/flow_fixture.h"

namespace sdf::test {
namespace {

using tk::user::Click;
using tk::user::Type;

// The literal is split after \xFC because a hex escape takes in every hex digit that follows it:
// unsplit, the "be" of "bertragen" would become part of the escape.
const char kDecryptionFailed[] =
    "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
    "bertragen worden";

// Repeatable noise from a linear congruential generator: equal seeds give equal bytes, so a test
// can compare files against it, and tests give each file its own seed so that swapped contents
// would show. A size of 0 gives an empty string.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps by definition, so the overflow here is intended. Seed 1 becomes
    // 1103527590, whose top byte is 65, so Bytes(n, 1) starts with 'A'.
    seed = seed * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after a few steps.
    bytes[i] = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// The checks are EXPECTs, so one wrong field does not hide the others. Callers assert the number
// of boxes before they index one. The flags must be exactly Ok, without the SetForeground that the
// empty-password box carries.
void ExpectErrorBox(const tk::BoxShown& box, tk::ControlId owner, const std::string& text) {
  EXPECT_EQ(box.Owner, owner);
  EXPECT_EQ(box.Caption, "SDF Fehler");
  EXPECT_EQ(box.Text, text);
  EXPECT_EQ(box.Flags, tk::mb::Ok);
}

// The folder is appended as it stands, so the caller must pass it with its closing backslash:
// "C:\out\" gives "/n,/e,C:\out\".
ShellCall FolderView(const std::string& folder) {
  return {"open", "explorer.exe", "/n,/e," + folder, "", 1};
}

// The fourth field is the file's own folder with its backslash kept: "C:\out\docs\a.txt" gives
// "C:\out\docs\". A path without a backslash would give an empty folder, since npos + 1 wraps to
// 0.
ShellCall OpenFile(const std::string& path) {
  return {"Open", path, "", path.substr(0, path.find_last_of('\\') + 1), 1};
}

// Nothing is typed before the click, so the password field is still empty. This box is a prompt,
// not an error: it has its own caption, no beep sounds, the focus goes to the password field, and
// the attempt is not counted towards the three that close the window.
TEST_F(FlowTest, EmptyPasswordAsksForOneAndCountsNothing) {
  Start();
  Tk.Queue(Click(W().OkButton));
  Run();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Owner, W().MainWindow);
  EXPECT_EQ(boxes[0].Caption, "Belmorex \xA9");
  EXPECT_EQ(boxes[0].Text, "Sie m\xFCssen ein Passwort eingeben!");
  EXPECT_EQ(boxes[0].Flags, tk::mb::Ok | tk::mb::SetForeground);
  EXPECT_TRUE(Beeps().empty());
  EXPECT_EQ(Tk.Focused(), W().PasswordEdit);
  EXPECT_FALSE(Control(W().ProgressBar).Visible);
  EXPECT_FALSE(Form->State().Busy);
  EXPECT_EQ(Form->State().FailedAttempts, 0);
  EXPECT_FALSE(Tk.CloseRequested());
}

// "$" is text, so it passes the check for an empty field, but it decodes to an empty password. The
// run then ends silently, without a box, a status text or a destination folder, and the window
// stays open.
TEST_F(FlowTest, PasswordThatDecodesToNothingDoesNothing) {
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  Extract("$");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Beeps().empty());
  // The visible bar shows that the run got past the empty-field check, where the bar stays hidden.
  EXPECT_TRUE(Control(W().ProgressBar).Visible);
  EXPECT_TRUE(Control(W().StatusLabel).TextHistory.empty());
  EXPECT_FALSE(fs::exists(Dest));
  EXPECT_FALSE(Form->State().Busy);
  EXPECT_FALSE(Tk.CloseRequested());
}

// All three attempts go through one window, because the count lives in the form's state and has to
// survive from run to run. After attempts 1 and 2 no close may have been requested; after attempt
// 3 it must have been.
TEST_F(FlowTest, ThirdWrongPasswordClosesTheWindow) {
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Extract("geheim" + std::to_string(attempt));
    EXPECT_EQ(Form->State().FailedAttempts, attempt);
    EXPECT_EQ(Tk.CloseRequested(), attempt == 3);
    EXPECT_EQ(Control(W().OkButton).Text, "OK");
  }
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  // The literal is split because the f after \xFC is itself a hex digit and would be read into the
  // escape.
  for (const auto& box : boxes) ExpectErrorBox(box, W().MainWindow, "Pr\xFC" "fsummenfehler");
  EXPECT_EQ(Beeps(), std::vector<unsigned>(3, tk::beep::Exclamation));
  EXPECT_FALSE(fs::exists(Dest / "a.txt"));
}

// The file stays in place; only its magic is overwritten with 0. That happens after Start, so the
// window opens on a good package and the run itself has to notice the change. An invalid file is
// not a wrong password, so the attempt count stays 0.
TEST_F(FlowTest, PackageGoneAtRunTimeShowsTheInvalidFileBox) {
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  std::string file = ReadContents(PackageFile);
  PatchLe32(file, Layout.MagicAt, 0);
  WriteContents(PackageFile, file);
  Extract();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  ExpectErrorBox(boxes[0], W().MainWindow, "Keine g\xFCltige Zarazizozeved-Datei");
  EXPECT_EQ(Beeps(), std::vector<unsigned>{tk::beep::Exclamation});
  EXPECT_EQ(Form->State().FailedAttempts, 0);
  EXPECT_FALSE(fs::exists(Dest / "a.txt"));
  EXPECT_FALSE(Tk.CloseRequested());
}

// Covers a packed entry, a stored one and an empty one in a single run. The folder "data" exists
// beforehand while "data\sub" does not, so the run has to cope with both.
TEST_F(FlowTest, RightPasswordWritesEveryFileUnderTheDestination) {
  const std::string report = "Quartalsbericht\r\n" + std::string(5000, 'x');
  const std::string image = Bytes(100000, 1);
  Package.Add(Entry("C:\\data\\sub\\report.txt", report, true));
  Package.Add(Entry("C:\\data\\image.bin", image));
  Package.Add(Entry("C:\\empty.txt", ""));
  fs::create_directories(Dest / "data");
  // A file of the same name is already there, so the run must replace its contents without asking;
  // the test expects no box.
  WriteContents(Dest / "data" / "image.bin", "an older file, longer than nothing");
  Start();
  Extract();

  EXPECT_TRUE(HoldsBytes(Dest / "data" / "sub" / "report.txt", report));
  EXPECT_TRUE(HoldsBytes(Dest / "data" / "image.bin", image));
  EXPECT_TRUE(HoldsBytes(Dest / "empty.txt", ""));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Beeps(), std::vector<unsigned>{tk::beep::Default});
  EXPECT_EQ(Shell.Calls, std::vector<ShellCall>{FolderView(ProgramDest() + "\\")});
  EXPECT_EQ(Control(W().StatusLabel).Text, "Dateien entschl\xFCsselt");
  // After a successful run the buttons keep their captions from the run, as the window closes.
  // After a failed one they return to "OK" and "Beenden", which FailingEntry checks.
  EXPECT_EQ(Control(W().ExitButton).Text, "Abbruch");
  EXPECT_EQ(Control(W().OkButton).Text, "Turbo");
  EXPECT_TRUE(Tk.Closed());
  EXPECT_TRUE(TempLeftovers().empty());
  EXPECT_TRUE(Form->State().DecodedPassword.empty());  // a secret does not outlive its run
}

// What one destination case types and what it expects. Folder is checked on disk, Shown against
// the recorded shell call; they are kept apart because a relative destination reaches the folder
// view in its relative form.
struct Target {
  std::string Typed;
  fs::path Folder;    // where the files must go
  std::string Shown;  // the folder view's folder; empty: Folder as the program spells it
};

// Setup is a function, not a ready Target, because the paths depend on the root folder of the
// running test, which is not known when the table is built.
struct DestinationCase {
  const char* Name;
  std::function<Target(const fs::path& root)> Setup;  // prepares the folders under root
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DestinationCase& c) { return out << c.Name; }

class Destinations : public FlowTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(Destinations, FilesGoWhereTheRulesSay) {
  fs::create_directories(Root.Path() / "cwd");
  // The current folder belongs to the whole process. It is set here so that ".", ".." and
  // "rel\sub" resolve inside the test's root and not wherever the test program was started.
  fs::current_path(Root.Path() / "cwd");
  Package.Add(Entry("C:\\a.txt", "alpha"));
  Start();
  // Setup runs after Start but before the click, so whatever it places on disk is there when the
  // run looks at the destination.
  const Target target = GetParam().Setup(Root.Path());
  Tk.Queue(Type(W().DestinationEdit, target.Typed));
  Tk.Queue(Type(W().PasswordEdit, "secret"));
  Tk.Queue(Click(W().OkButton));
  Run();
  EXPECT_TRUE(HoldsBytes(target.Folder / "a.txt", "alpha"));
  const std::string shown =
      target.Shown.empty() ? ProgramPathOf(target.Folder) + "\\" : target.Shown;
  EXPECT_EQ(Shell.Calls, std::vector<ShellCall>{FolderView(shown)});
  EXPECT_TRUE(Boxes().empty());
}

const DestinationCase kDestinationCases[] = {
    {"Dot",
     [](const fs::path& root) {
       return Target{".", root / "cwd", ""};
     }},
    {"DotDotIsTheCurrentFolderToo",
     [](const fs::path& root) {
       // ".." does not climb: the files land in root\cwd itself, not in its parent root.
       return Target{"..", root / "cwd", ""};
     }},
    {"MissingWithItsParents",
     [](const fs::path& root) {
       // None of the three levels "new", "deeper" and "out" exists, so the run has to create the
       // whole chain.
       const fs::path deep = root / "new" / "deeper" / "out";
       return Target{ProgramPathOf(deep), deep, ""};
     }},
    {"RelativeToTheCurrentFolder",
     [](const fs::path& root) {
       // Here the folder view gets "rel\sub\", the typed text with a backslash added, and not the
       // absolute path, so Shown has to be given.
       return Target{"rel\\sub", root / "cwd" / "rel" / "sub", "rel\\sub\\"};
     }},
    {"ImpossibleGoesToTheProgramFolder",
     [](const fs::path& root) {
       // A plain file stands where a parent folder is needed, so "plain-file\sub" cannot be
       // created and the files go beside the program instead. No box reports the change of folder.
       WriteContents(root / "plain-file", "not a folder");
       return Target{ProgramPathOf(root / "plain-file" / "sub"), root / "program", ""};
     }},
    {"EmptyGoesToTheProgramFolder",
     [](const fs::path& root) {
       return Target{"", root / "program", ""};
     }},
};

// The generator turns each case's Name into the test name's suffix. GoogleTest accepts only
// letters, digits and underscores there and needs the names to be unique, so a new case must keep
// to that.
INSTANTIATE_TEST_SUITE_P(Flow, Destinations, ::testing::ValuesIn(kDestinationCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A program in a folder whose name the code page has not: the field starts at that folder,
// the files land there, and the folder view is asked for it.
TEST_F(FlowTest, AProgramInAFolderTheCodePageCannotSpellExtractsBesideItself) {
  // u8path reads the two bytes as UTF-8 whatever the code page is, and they form one letter, the
  // Greek capital omega. Both paths are changed before Start, since the window takes its package
  // path from them.
  ProgramFolder = Root.Path() / fs::u8path("\xCE\xA9");
  PackageFile = ProgramFolder / "package.exe";
  fs::create_directories(ProgramFolder);
  Package.Add(Entry("C:\\sub\\a.txt", "alpha"));
  Start();
  const std::string folder = ProgramPathOf(ProgramFolder) + "\\";
  EXPECT_EQ(Control(W().DestinationEdit).Text, folder);
  // The destination is deliberately not typed: the run has to work with the text the field starts
  // with.
  Tk.Queue(Type(W().PasswordEdit, "secret"));
  Tk.Queue(Click(W().OkButton));
  Run();
  EXPECT_TRUE(HoldsBytes(ProgramFolder / "sub" / "a.txt", "alpha"));
  EXPECT_EQ(Shell.Calls, std::vector<ShellCall>{FolderView(folder)});
  EXPECT_TRUE(Boxes().empty());
}

// Two stored entries of equal size give four overall positions about a quarter apart. Each may
// fall up to 2 below its mark but never above it, so the first must lie in 23 to 25 and the last
// in 98 to 100.
TEST_F(FlowTest, BarShowsTheOverallShareBetweenStreams) {
  Package.Add(Entry("C:\\one.bin", Bytes(65536, 2)));
  Package.Add(Entry("C:\\two.bin", Bytes(65536, 3)));
  Start();
  Extract();
  const std::vector<int> overall = Tk.OverallPositions();
  // An assertion and not an expectation, because the loop below indexes about[], which has four
  // elements.
  ASSERT_EQ(overall.size(), 4u);
  const int about[] = {25, 50, 75, 100};
  for (std::size_t i = 0; i < overall.size(); ++i) {
    EXPECT_LE(overall[i], about[i]);
    EXPECT_GE(overall[i], about[i] - 2);
  }
}

// Five stored entries in a window that is already started, so that a test can act in the middle of
// a run. The seeds 11 to 15 give each file different contents.
class FiveEntries : public FlowTest {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 5; ++i) {
      Package.Add(Entry("C:\\f" + std::to_string(i) + ".bin", Bytes(100000, 10 + i)));
    }
    Start();
  }
  // Builds a condition for Tk.When that is evaluated later, while the run is under way. The name
  // is captured by value because the condition outlives this call; the form is read afresh at each
  // evaluation.
  std::function<bool()> WhileNamed(const std::string& name) {
    return [this, name] { return Form->State().CurrentName == name; };
  }
  // Expects the first count files to be complete and the rest to be absent: with 3, f1 to f3 hold
  // their contents and f4 and f5 do not exist. Entries counts from 0 and the file names from 1,
  // hence i - 1.
  void ExpectWritten(int count) {
    for (int i = 1; i <= 5; ++i) {
      const fs::path file = Dest / ("f" + std::to_string(i) + ".bin");
      if (i <= count) {
        EXPECT_TRUE(HoldsBytes(file, Package.Entries[i - 1].Contents));
      } else {
        EXPECT_FALSE(fs::exists(file)) << file;
      }
    }
  }
};

// A cancel takes effect between entries: the click comes during f3, which is still written whole,
// and f4 is never begun. The window closes with the same beep as after a full run, but the
// follow-up that would open the folder is left out.
TEST_F(FiveEntries, CancelDuringTheThirdFinishesItAndStops) {
  QueueExtract();
  Tk.When(WhileNamed("f3.bin"), Click(W().ExitButton));
  Run();
  ExpectWritten(3);
  EXPECT_TRUE(Shell.Calls.empty());
  EXPECT_EQ(Beeps(), std::vector<unsigned>{tk::beep::Default});
  EXPECT_TRUE(Tk.Closed());
  EXPECT_TRUE(TempLeftovers().empty());
}

// During a run the OK button reads "Turbo", and a click on it minimises the window instead of
// starting a second run. The single shell call shows that only one run took place.
TEST_F(FiveEntries, TurboMinimisesAndTheRunGoesOn) {
  QueueExtract();
  Tk.When(WhileNamed("f2.bin"), Click(W().OkButton));
  Run();
  const auto minimized = Tk.EventsOf<tk::WindowMinimized>();
  ASSERT_EQ(minimized.size(), 1u);
  EXPECT_EQ(minimized[0].Window, W().MainWindow);
  ExpectWritten(5);
  EXPECT_EQ(Shell.Calls.size(), 1u);
  EXPECT_TRUE(Tk.Closed());
}

// Closing the window is not a cancel: unlike the exit button, it lets all five files be written
// before the window goes.
TEST_F(FiveEntries, ClosingTheWindowLetsTheRunFinish) {
  QueueExtract();
  Tk.When(WhileNamed("f2.bin"), tk::user::CloseWindow(W().MainWindow));
  Run();
  ExpectWritten(5);
  EXPECT_TRUE(Tk.Closed());
}

// With the setup magic the destination field plays no part, so Dest is never created. The entry's
// own folder is kept below the temporary one: "C:\setup\install.exe" becomes
// sfd_inst\setup\install.exe. The marked entry is opened, and no folder view follows.
TEST_F(FlowTest, SetupPackageExtractsIntoTheTemporaryFolderAndStartsItsProgram) {
  Package.Magic = SdfMagicSetup;
  Package.Add(Entry("C:\\setup\\install.exe", "MZ installer", false, true));
  Package.Add(Entry("C:\\setup\\data.txt", "data"));
  Start();
  Extract();
  const fs::path setup = Tmp / "sfd_inst" / "setup";
  EXPECT_TRUE(HoldsBytes(setup / "install.exe", "MZ installer"));
  EXPECT_TRUE(HoldsBytes(setup / "data.txt", "data"));
  EXPECT_FALSE(fs::exists(Dest));
  EXPECT_EQ(Shell.Calls, std::vector<ShellCall>{OpenFile(ProgramPathOf(setup / "install.exe"))});
  EXPECT_EQ(Form->State().ProgramDir, ProgramPathOf(Tmp / "sfd_inst") + "\\");
  EXPECT_TRUE(Tk.Closed());
}

// The temporary folder is pointed below a plain file, so sfd_inst cannot be created. An ordinary
// destination would fall back to the program's folder here; a setup run must fail instead, with
// the error box and an open window.
TEST_F(FlowTest, SetupFolderThatCannotBeMadeFailsTheRun) {
  Package.Magic = SdfMagicSetup;
  Package.Add(Entry("C:\\setup\\install.exe", "MZ installer", false, true));
  WriteContents(Root.Path() / "plain-file", "not a folder");
  PointTempAt(Root.Path() / "plain-file" / "tmp");
  Start();
  Extract();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  ExpectErrorBox(boxes[0], W().MainWindow, kDecryptionFailed);
  EXPECT_TRUE(Shell.Calls.empty());
  // This is where the files would have landed if the setup run had fallen back to the program's
  // folder.
  EXPECT_FALSE(fs::exists(ProgramFolder / "setup"));
  EXPECT_FALSE(Tk.CloseRequested());
}

// What lies in the setup folder's place when a setup run starts; false when the system here
// cannot plant it (links under Wine, say).
struct LeftoverCase {
  const char* Name;
  std::function<bool(const fs::path& setup, const fs::path& outside)> Plant;
};

std::ostream& operator<<(std::ostream& out, const LeftoverCase& c) { return out << c.Name; }

class SetupLeftovers : public FlowTest, public ::testing::WithParamInterface<LeftoverCase> {};

// Turns only a filesystem error into false, which makes the calling test skip itself. Any other
// exception passes through and fails the test.
bool Planted(const std::function<void()>& plant) {
  try {
    plant();
    return true;
  } catch (const fs::filesystem_error&) {
    return false;
  }
}

// Every file and link under root by its relative path; a link shows where it points.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> names;
  // The iterator does not follow links to folders by default, so what lies behind a link is not
  // listed as part of root.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    // The link test has to come first: is_directory follows a link, so a link to a folder would
    // otherwise be taken for a folder and left out of the list.
    if (it->is_symlink()) {
      names.push_back(name + " -> link");
    } else if (!it->is_directory()) {
      names.push_back(name);
    }
  }
  // Directory iteration has no defined order; sorting makes two listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Each case plants leftovers in the setup folder, then a package with setup.exe and data\b.txt is
// run over them. The new folder must hold exactly these two files. The listing of the outside
// folder is compared before and after, because following a planted link would add, remove or
// change files there; victim.txt is also checked for its contents, which a listing of names cannot
// show.
TEST_P(SetupLeftovers, AreGoneAndNothingOutsideIsTouched) {
  const fs::path setup = Tmp / "sfd_inst", outside = Root.Path() / "outside";
  fs::create_directories(outside / "keep");
  WriteContents(outside / "victim.txt", "the user's own");
  fs::create_directories(setup);
  if (!GetParam().Plant(setup, outside)) GTEST_SKIP() << "cannot plant this here";
  const std::vector<std::string> outsideBefore = Tree(outside);

  Package.Magic = SdfMagicSetup;
  Package.Add(Entry("C:\\setup.exe", "MZ package B", false, true));
  // The path runs through "data", the name of one planted link. If that link survived, b.txt would
  // be written into the outside folder.
  Package.Add(Entry("C:\\data\\b.txt", "b"));
  Start();
  Extract();

  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(fs::is_symlink(setup));
  EXPECT_EQ(Tree(setup), (std::vector<std::string>{"data/b.txt", "setup.exe"}));
  EXPECT_TRUE(HoldsBytes(setup / "setup.exe", "MZ package B"));
  EXPECT_EQ(Tree(outside), outsideBefore);
  EXPECT_TRUE(HoldsBytes(outside / "victim.txt", "the user's own"));
}

INSTANTIATE_TEST_SUITE_P(
    Flow, SetupLeftovers,
    ::testing::Values(
        LeftoverCase{"AnEarlierPackagesFiles",
                     [](const fs::path& setup, const fs::path&) {
                       // The new package has no helper.dll, so overwriting files of the same name
                       // is not enough: this one goes only if the folder is cleared first.
                       WriteContents(setup / "helper.dll", "package A's copy");
                       WriteContents(setup / "setup.exe", "MZ package A");
                       fs::create_directories(setup / "data" / "deep");
                       WriteContents(setup / "data" / "deep" / "a.txt", "a");
                       WriteContents(setup / "read-only.txt", "r");
                       // On Windows this sets the read-only attribute, and a plain delete refuses
                       // such a file until the attribute is cleared.
                       fs::permissions(setup / "read-only.txt", fs::perms::owner_read);
                       return true;
                     }},
        LeftoverCase{"ALinkToAFolderInside",
                     [](const fs::path& setup, const fs::path& outside) {
                       return Planted([&] { fs::create_directory_symlink(outside, setup / "data"); });
                     }},
        LeftoverCase{"ALinkToAFileInside",
                     [](const fs::path& setup, const fs::path& outside) {
                       return Planted([&] {
                         fs::create_symlink(outside / "victim.txt", setup / "helper.dll");
                       });
                     }},
        LeftoverCase{"ADanglingLinkInside",
                     [](const fs::path& setup, const fs::path& outside) {
                       // The link's target does not exist, so an existence check that follows
                       // links reports nothing here although the link is present.
                       return Planted([&] { fs::create_symlink(outside / "new.txt", setup / "x"); });
                     }},
        LeftoverCase{"ALinkInPlaceOfTheFolder",
                     [](const fs::path& setup, const fs::path& outside) {
                       // The folder is still empty at this point, so a plain remove is enough. It
                       // stands outside Planted, so a failure here counts as an error and not as a
                       // reason to skip.
                       fs::remove(setup);
                       return Planted([&] { fs::create_directory_symlink(outside, setup); });
                     }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlowTest, ASetupFolderThatCannotBeEmptiedFailsTheRunAndWritesNothing) {
  const fs::path setup = Tmp / "sfd_inst";
  fs::create_directories(setup);
  WriteContents(setup / "helper.dll", "in use by a running setup");
  // Held open without sharing, as a running program holds its files.
  const os::FileHandle inUse =
      os::FileOpen(ProgramPathOf(setup / "helper.dll"), os::AccessRead | os::ShareExclusive);
  ASSERT_NE(inUse, os::kInvalidHandle);
  // Tries the removal first, with the handle still open. If it succeeds, the file is gone and the
  // situation under test cannot be set up, so the test is skipped.
  const bool removable = os::RemoveFile(ProgramPathOf(setup / "helper.dll"));
  if (removable) {
    os::FileClose(inUse);
    GTEST_SKIP() << "this system removes files in use";
  }
  Package.Magic = SdfMagicSetup;
  Package.Add(Entry("C:\\setup.exe", "MZ package B", false, true));
  Start();
  Extract();
  // Closed before the checks, because a failing ASSERT returns at once and would leave the file
  // held open.
  os::FileClose(inUse);

  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  ExpectErrorBox(boxes[0], W().MainWindow, kDecryptionFailed);
  EXPECT_FALSE(fs::exists(setup / "setup.exe"));
  EXPECT_TRUE(Shell.Calls.empty());
}

struct FollowUpCase {
  const char* Name;
  bool Message;
  bool Marked;
};

std::ostream& operator<<(std::ostream& out, const FollowUpCase& c) { return out << c.Name; }

class FollowUps : public FlowTest, public ::testing::WithParamInterface<FollowUpCase> {};

// The message file comes first when there is one, then exactly one more call: the marked file if
// there is one, otherwise the folder view. "Both" therefore expects two calls and "Neither" one.
TEST_P(FollowUps, MessageFileFirstThenTheMarkedFileOrTheFolder) {
  const FollowUpCase& c = GetParam();
  Package.Add(Entry("C:\\docs\\readme.txt", "lies mich"));
  // This entry does not carry the mark that tool.exe has; it is opened because of its name.
  if (c.Message) Package.Add(Entry("C:\\docs\\12MSGEVT.TXT", "Hinweistext"));
  if (c.Marked) Package.Add(Entry("C:\\bin\\tool.exe", "MZ", false, true));
  Start();
  Extract();
  std::vector<ShellCall> expected;
  if (c.Message) expected.push_back(OpenFile(ProgramPathOf(Dest / "docs" / "12MSGEVT.TXT")));
  expected.push_back(c.Marked ? OpenFile(ProgramPathOf(Dest / "bin" / "tool.exe"))
                              : FolderView(ProgramDest() + "\\"));
  EXPECT_EQ(Shell.Calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Flow, FollowUps,
                         ::testing::Values(FollowUpCase{"Neither", false, false},
                                           FollowUpCase{"MessageOnly", true, false},
                                           FollowUpCase{"MarkedOnly", false, true},
                                           FollowUpCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A package without entries still counts as a successful run: the destination folder is created
// and shown, and the window closes.
TEST_F(FlowTest, PackageWithoutEntriesOpensTheEmptyDestination) {
  Start();
  Extract();
  EXPECT_TRUE(fs::is_directory(Dest));
  EXPECT_EQ(Shell.Calls, std::vector<ShellCall>{FolderView(ProgramDest() + "\\")});
  EXPECT_TRUE(Tk.Closed());
}

// Second is placed between two good entries, so the first shows what is kept from before the
// failure and the third whether the run went on after it.
struct FailureCase {
  const char* Name;
  BuilderEntry Second;
  // Damage ends the run at its entry; an unsafe name costs only its own entry.
  bool ThirdWritten;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.Name; }

class FailingEntry : public FlowTest, public ::testing::WithParamInterface<FailureCase> {};

// Whether the run stops or goes on, one bad entry leads to a single error box at the end, no
// follow-up action and a window that stays open.
TEST_P(FailingEntry, EndsTheRunWithTheErrorBoxAndKeepsTheWindow) {
  const std::string first = Bytes(70000, 5);
  Package.Add(Entry("C:\\first.bin", first, true));
  Package.Add(GetParam().Second);
  Package.Add(Entry("C:\\third.bin", "third"));
  Start();
  Extract();

  EXPECT_TRUE(HoldsBytes(Dest / "first.bin", first));
  EXPECT_EQ(fs::exists(Dest / "third.bin"), GetParam().ThirdWritten);
  EXPECT_FALSE(fs::exists(Root.Path() / "evil.txt"));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  ExpectErrorBox(boxes[0], W().MainWindow, kDecryptionFailed);
  EXPECT_EQ(Beeps(), std::vector<unsigned>{tk::beep::Exclamation});
  EXPECT_TRUE(Shell.Calls.empty());
  EXPECT_TRUE(TempLeftovers().empty());
  EXPECT_FALSE(Tk.CloseRequested());
  EXPECT_FALSE(Form->State().Busy);

  // The idle captions are back: OK would retry, the exit button now leaves.
  EXPECT_EQ(Control(W().OkButton).Text, "OK");
  EXPECT_EQ(Control(W().ExitButton).Text, "Beenden");
  // A second pass through the loop shows that the window still works after the failure: with no
  // run under way, the exit button closes it.
  Tk.Queue(Click(W().ExitButton));
  Run();
  EXPECT_TRUE(Tk.Closed());
}

// Only the stored data is replaced; the entry still declares itself packed, so the damage is met
// during inflation. Each filler byte is 0x07, binary 111: the lowest bit flags the last block and
// the next two, 11, are the reserved type that an inflater must reject.
BuilderEntry DamagedZlib() {
  BuilderEntry entry = Entry("C:\\second.txt", std::string(4000, 's'), true);
  // A valid zlib header, then a block of the reserved type.
  entry.Data = "\x78\x9C" + std::string(600, '\x07');
  return entry;
}

INSTANTIATE_TEST_SUITE_P(
    Flow, FailingEntry,
    ::testing::Values(FailureCase{"DamagedCompressedContents", DamagedZlib(), false},
                      FailureCase{"NameClimbingOutOfTheDestination",
                                  Entry("C:\\..\\evil.txt", "x"), true},
                      FailureCase{"NameOnASecondDrive", Entry("C:\\a\\D:\\evil.txt", "x"), true},
                      FailureCase{"DeviceName", Entry("C:\\out\\CON", "x"), true},
                      FailureCase{"UncName", Entry("\\\\server\\share\\evil.txt", "x"), true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace sdf::test
