/*
 * Builds the maker's window and carries the user from a list of files to a finished package. Build
 * creates the controls and ties their events to the On... methods; the fields themselves hold the
 * settings, which are read back when needed. OnMake lets Check validate the input, then RunPacking
 * starts a TPackingRun and pumps messages until it has finished. While run_ is set, the same
 * window is in its running state: OnMake and OnPreview return at once, and OnClose cancels instead
 * of closing. Paths are kept in UTF-8, but the controls show Windows-1252, so a path field
 * remembers the exact path beside its text.
 */
#include "maker/form.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "crypto/password.h"
#include "crypto/secret.h"
#include "maker/packing_run.h"
#include "maker/preview.h"
#include "os/folder_listing.h"
#include "os/text_1252.h"
#include "toolkit/colors.h"
#include "packing/password_generator.h"
#include "packing/password_strength.h"

namespace sdf::maker {

namespace fs = std::filesystem;
using tk::ControlKind;

namespace {

constexpr int kDelete = 0x2E;  // the Delete key
constexpr tk::Color kButtonFace = 0xDCD6D0;
constexpr tk::Color kMakeFace = 0x97572B;  // the blue of the recipient's calm design
constexpr tk::Color kMakeText = 0xFFFFFF;
const std::vector<tk::FileType> kPictures{{"Pictures (PNG, JPEG, BMP)", "*.png;*.jpg;*.jpeg;*.bmp"}};
const std::vector<tk::FileType> kDescriptions{{"Rich text or plain text", "*.rtf;*.txt"},
                                               {"All files", "*.*"}};
const std::vector<tk::FileType> kPrograms{{"Self-decrypting file", "*.exe"}};

// For display only: characters outside Windows-1252 do not survive, so the result must not be used
// to open a file.
std::string Lossy(const std::string& utf8) { return os::Windows1252FromUtf8Lossy(utf8); }

std::string FileName(const std::string& utf8) { return Lossy(fs::u8path(utf8).filename().u8string()); }

}  // namespace

TMakerForm::TMakerForm(tk::Toolkit& toolkit, tk::Forms& forms, TMakerEnvironment environment,
                       const std::vector<std::string>& files)
    : tk_(toolkit), forms_(forms), env_(std::move(environment)) {
  // The order matters: ShowSettings and AddPaths write into controls that Build has to create
  // first. AddPaths comes last because it may open a box about missing files over a window that is
  // already filled in.
  Build();
  ShowSettings(env_.SettingsFile.empty() ? TMakerSettings{} : LoadSettings(env_.SettingsFile));
  AddPaths(files);
}

TMakerForm::~TMakerForm() = default;

void TMakerForm::Build() {
  tk::Handlers keys;
  keys.KeyUp = [this](int key) { OnKey(key); };
  // Enter on a focused button presses it, as in a dialog; elsewhere it makes the file.
  auto on = [&](std::function<void()> click) {
    tk::Handlers handlers;
    // click is captured by value, since this handler outlives the call that built it. A null click
    // falls through to OnKey.
    handlers.KeyUp = [this, click](int key) {
      if (key == tk::key::Return && click) click();
      else OnKey(key);
    };
    // Moved only after KeyUp has taken its copy. The other way round, KeyUp could hold an empty
    // function, and Return on a button would reach OnKey and start Make.
    handlers.Click = std::move(click);
    return handlers;
  };
  auto make = [&](ControlKind kind, tk::Rect bounds, const std::string& text, bool tabStop,
                  tk::Handlers handlers, char accessKey = 0) {
    tk::ControlOptions o;
    o.AccessKey = accessKey;
    o.Kind = kind;
    // Read when the lambda is called, not when it is defined, so the window has to be created
    // before the first control.
    o.Parent = c_.Window;
    o.Bounds = bounds;
    o.Text = text;
    o.TabStop = tabStop;
    return tk_.Create(o, std::move(handlers));
  };
  auto label = [&](tk::Rect bounds, const std::string& text, char accessKey = 0) {
    return make(ControlKind::Label, bounds, text, false, {}, accessKey);
  };
  // The toolkit's edits and buttons are flat: white fields and a face of their own stand out
  // from the window's grey.
  auto edit = [&](tk::Rect bounds) {
    const tk::ControlId id = make(ControlKind::Edit, bounds, "", true, keys);
    tk_.SetColor(id, tk::syscolor::Window);
    return id;
  };
  auto button = [&](tk::Rect bounds, const std::string& text, std::function<void()> click,
                    char accessKey = 0) {
    const tk::ControlId id =
        make(ControlKind::Button, bounds, text, true, on(std::move(click)), accessKey);
    tk_.SetColor(id, kButtonFace);
    return id;
  };
  auto check = [&](tk::Rect bounds, const std::string& text, std::function<void()> click,
                   char accessKey) {
    // Check boxes take the shared key handler, not the one for buttons: Return on a check box goes
    // to OnKey and so to OnMake. click may be null for a box whose state is only read later.
    tk::Handlers handlers = keys;
    handlers.Click = std::move(click);
    return make(ControlKind::CheckBox, bounds, text, true, handlers, accessKey);
  };

  tk::ControlOptions window;
  window.Kind = ControlKind::Window;
  window.Bounds = {0, 0, 656, 508};
  window.Text = kMakerCaption;
  window.NoMaximize = true;
  tk::Handlers windowOn;
  // Saves what the fields hold as the window goes, so settings typed without making a file are
  // kept too. The password, the file list and the output path are not part of them.
  windowOn.Destroy = [this] {
    if (!env_.SettingsFile.empty()) SaveSettings(env_.SettingsFile, SettingsFromWindow());
  };
  c_.Window = tk_.Create(window, windowOn);

  // The files, on the left.
  label({10, 8, 300, 16}, "Files to send (drop them here too):");
  c_.FileList = make(ControlKind::List, {10, 26, 300, 220}, "", true, keys);
  // The columns must stay in the order in which TFileList::Rows fills them: name, size, folder.
  // Their widths add up to 296 of the list's 300.
  forms_.SetColumns(c_.FileList, {{"Name", 140}, {"Size", 62, true}, {"In folder", 94}});
  c_.AddFiles = button({10, 252, 96, 25}, "Add files...", [this] { OnAddFiles(); }, 'F');
  c_.AddFolder = button({112, 252, 96, 25}, "Add folder...", [this] { OnAddFolder(); }, 'O');
  c_.Remove = button({214, 252, 96, 25}, "Remove", [this] { OnRemove(); }, 'R');
  c_.Total = label({10, 282, 300, 16}, "");

  // The password, below them.
  label({10, 312, 80, 16}, "Password:", 'P');
  c_.Password = edit({90, 308, 220, 22});
  label({10, 338, 80, 16}, "Repeat it:", 'T');
  c_.Repeat = edit({90, 334, 220, 22});
  c_.Generate = button({90, 362, 107, 25}, "Generate", [this] { OnGenerate(); }, 'G');
  c_.Copy = button({203, 362, 107, 25}, "Copy", [this] { OnCopy(); }, 'Y');
  c_.Strength = label({10, 394, 300, 16}, "");
  c_.WeakAccepted =
      check({10, 412, 300, 20}, "Accept a weak password", [this] { ShowStrength(); }, 'K');
  c_.Generated = label({10, 436, 300, 16}, "");
  c_.Advice = label({10, 454, 300, 16}, "");
  // Masks both fields; a generated password is still readable in the Generated label, so that it
  // can be passed on.
  for (tk::ControlId field : {c_.Password, c_.Repeat}) tk_.SetPasswordChar(field, '*');

  // What the recipient sees, on the right.
  const tk::ControlId heading = label({330, 8, 300, 16}, "What the recipient sees");
  tk_.SetBold(heading, true);
  c_.English = check({330, 26, 300, 20}, "The window in English (else German)", nullptr, 'E');
  label({330, 54, 88, 16}, "Link caption:", 'L');
  c_.Title = edit({420, 50, 210, 22});
  label({330, 80, 88, 16}, "Link address:", 'A');
  c_.Link = edit({420, 76, 210, 22});
  label({330, 106, 88, 16}, "Notice:", 'N');
  c_.Notice = edit({420, 102, 210, 22});
  label({330, 132, 88, 16}, "Description:", 'D');
  // One edit under two names: description_ pairs it with the chosen path for PathIn and SetPath,
  // while c_ is what SetRunning and Controls() use. Picture and output are set up the same way.
  description_.Edit = c_.Description = edit({420, 128, 140, 22});
  c_.ChooseDescription = button({565, 127, 65, 24}, "Choose...", [this] {
    ChooseInto(description_, "Description (.rtf or text)", kDescriptions);
  });
  label({330, 158, 88, 16}, "Picture:", 'I');
  picture_.Edit = c_.Picture = edit({420, 154, 140, 22});
  c_.ChoosePicture = button({565, 153, 65, 24}, "Choose...",
                            [this] { ChooseInto(picture_, "Picture", kPictures); });
  c_.Setup =
      check({330, 182, 300, 20}, "Setup: extract to a temporary folder and start", nullptr, 'U');
  label({330, 210, 88, 16}, "File to start:", 'S');
  c_.RunFile = edit({420, 206, 210, 22});

  // The output and Make.
  label({330, 254, 88, 16}, "Save as:", 'V');
  output_.Edit = c_.Output = edit({420, 250, 140, 22});
  c_.ChooseOutput = button({565, 249, 65, 24}, "Choose...", [this] { OnChooseOutput(); });
  tk::ControlOptions bar;
  bar.Kind = ControlKind::ProgressBar;
  bar.Parent = c_.Window;
  bar.Bounds = {330, 286, 300, 18};
  // Hidden until SetRunning shows it for the first run.
  bar.Visible = false;
  c_.Progress = tk_.Create(bar, {});
  c_.Status = label({330, 310, 300, 16}, "");
  c_.Make = button({420, 430, 100, 30}, "Make", [this] { OnMake(); }, 'M');
  tk_.SetColor(c_.Make, kMakeFace);
  tk_.SetTextColor(c_.Make, kMakeText);
  c_.Close = button({530, 430, 100, 30}, "Close", [this] { OnClose(); });
  c_.Show = button({330, 334, 140, 25}, "Show in folder", [this] {
    if (!made_.empty() && env_.ShowInFolder) env_.ShowInFolder(made_);
  });
  c_.Preview = button({330, 430, 80, 30}, "Preview", [this] { OnPreview(); }, 'W');
  tk_.SetVisible(c_.Show, false);
  tk_.SetEnabled(c_.Copy, false);

  forms_.AcceptDrops(c_.Window, [this](const std::vector<std::string>& paths) { AddPaths(paths); });
  tk_.CenterOnScreen(c_.Window);
}

void TMakerForm::Run() { tk_.RunLoop(c_.Window); }

// --- settings ---------------------------------------------------------------------------------

void TMakerForm::ShowSettings(const TMakerSettings& s) {
  forms_.SetChecked(c_.English, s.English);
  tk_.SetText(c_.Title, s.LinkCaption);
  tk_.SetText(c_.Link, s.LinkUrl);
  tk_.SetText(c_.Notice, s.Notice);
  // Through SetPath, not SetText, so that a saved path with characters the edit cannot show comes
  // back unchanged from PathIn.
  SetPath(description_, s.Description);
  SetPath(picture_, s.Picture);
  forms_.SetChecked(c_.Setup, s.Setup);
  tk_.SetText(c_.RunFile, s.RunFile);
}

TMakerSettings TMakerForm::SettingsFromWindow() const {
  // Reads the same eight fields that ShowSettings fills. A setting added to one must be added to
  // the other, or it is lost the next time the settings are saved.
  TMakerSettings s;
  s.English = forms_.Checked(c_.English);
  s.LinkCaption = tk_.Text(c_.Title);
  s.LinkUrl = tk_.Text(c_.Link);
  s.Notice = tk_.Text(c_.Notice);
  s.Description = PathIn(description_);
  s.Picture = PathIn(picture_);
  s.Setup = forms_.Checked(c_.Setup);
  s.RunFile = tk_.Text(c_.RunFile);
  return s;
}

std::string TMakerForm::PathIn(const TPathField& field) const {
  const std::string shown = tk_.Text(field.Edit);
  // A Greek file name, say, cannot be shown whole in the edit. While the text is still the lossy
  // form of Chosen, the exact path is returned; after one typed change the text itself counts. A
  // cleared edit gives an empty path, even though Chosen still holds the old one.
  if (!field.Chosen.empty() && shown == Lossy(field.Chosen)) return field.Chosen;
  return os::Utf8FromWindows1252(shown);
}

void TMakerForm::SetPath(TPathField& field, const std::string& path) {
  // Both halves are set together, because PathIn trusts Chosen only while the edit shows its lossy
  // form.
  field.Chosen = path;
  tk_.SetText(field.Edit, Lossy(path));
}

// --- files --------------------------------------------------------------------------------------

void TMakerForm::AddPaths(const std::vector<std::string>& paths) {
  // Covers a cancelled file dialog and a start without file names.
  if (paths.empty()) return;
  const std::vector<std::string> missing = files_.Add(paths);
  // Shown before the box opens, so that the user sees what was added behind the message about what
  // was not.
  ShowFiles();
  if (!missing.empty()) {
    std::string text = "Not found, so not added:";
    for (const std::string& path : missing) text += "\n" + Lossy(path);
    Box(text);
  }
}

void TMakerForm::ShowFiles() {
  forms_.SetRows(c_.FileList, files_.Rows());
  const int count = files_.TotalFiles();
  // The test is on listed entries, not on the file count: a listed empty folder reads "0 files, 0
  // bytes in all", not "No files yet."
  tk_.SetText(c_.Total, files_.Files().empty()
                            ? "No files yet."
                            : std::to_string(count) + (count == 1 ? " file, " : " files, ") +
                                  DescribeSize(files_.TotalBytes()) + " in all");
  // The output follows the first file while the user has not chosen another.
  const std::string shown = tk_.Text(c_.Output);
  // The edit holds lossy text, so the default is compared in that form. With report.pdf first the
  // field reads report.exe; once that entry is removed and notes.txt is first, it becomes
  // notes.exe. A field the user has cleared takes the default again, and an emptied list clears a
  // field that still shows the default.
  if (shown.empty() || shown == Lossy(defaultOutput_)) {
    defaultOutput_ = files_.DefaultOutput();
    SetPath(output_, defaultOutput_);
  }
}

void TMakerForm::OnAddFiles() {
  AddPaths(forms_.OpenFiles(c_.Window, "Add files", {{"All files", "*.*"}}, true));
}

void TMakerForm::OnAddFolder() {
  // The folder dialog answers in Windows-1252, while the list takes UTF-8, hence the conversion. A
  // cancelled dialog gives no value and changes nothing.
  if (auto folder = tk_.BrowseFolder(c_.Window, "Add a folder with everything in it"))
    AddPaths({os::Utf8FromWindows1252(*folder)});
}

void TMakerForm::OnRemove() {
  // The selected row numbers are valid as indexes into files_ only because ShowFiles rebuilds the
  // rows after each change to the list.
  files_.Remove(forms_.SelectedRows(c_.FileList));
  ShowFiles();
}

// --- the password -------------------------------------------------------------------------------

void TMakerForm::OnGenerate() {
  // Kept after the fields are filled: OnCopy copies this text, and the strength check compares the
  // password field with it to recognise a generated password.
  generated_ = tools::GeneratePassword();
  tk_.SetText(c_.Password, generated_);
  tk_.SetText(c_.Repeat, generated_);
  tk_.SetText(c_.Generated, "Generated: " + generated_);
  tk_.SetText(c_.Advice, "Send it another way than the file (phone, letter).");
  tk_.SetEnabled(c_.Copy, true);
  // Called directly, since the strength line otherwise waits for a key or a click on the check
  // box.
  ShowStrength();
}

void TMakerForm::OnCopy() {
  // Copies the generated password, not whatever the field holds by now.
  if (generated_.empty()) return;
  forms_.CopyText(c_.Window, generated_);
  tk_.SetText(c_.Status, "The password is on the clipboard.");
}

namespace {

// The estimate sdfpack makes; a password this window generated carries its known randomness
// also where this build has no estimator.
tools::TPasswordStrength StrengthOf(const std::string& decoded, bool generated) {
  tools::TPasswordStrength strength = tools::EstimatePasswordStrength(decoded);
  // An existing rating is left as it is; the known figure only fills the gap where there is none.
  if (generated && !strength.Rated) {
    strength.Rated = true;
    // Rests on OnGenerate calling GeneratePassword() without arguments. If a length is ever passed
    // there, this figure has to follow it.
    strength.Bits = tools::GeneratedPasswordBits(tools::PasswordGroupsFor(tools::kDefaultPasswordBits));
  }
  return strength;
}

}  // namespace

void TMakerForm::ShowStrength() {
  const std::string typed = tk_.Text(c_.Password);
  std::string decoded;
  std::string line;
  if (typed.empty()) {
    line = "";
  } else if (UnescapePassword(typed, decoded) < 0) {
    // A negative result means a '$' with no valid escape after it. By the same rule, a$$b typed
    // here stands for the password a$b, and it is this decoded form that gets rated.
    line = "A '$' starts an escape: type $$ for one '$'.";
  } else {
    // typed is compared before unescaping, because generated_ went into the field in that form. A
    // single changed character makes it an ordinary typed password.
    const tools::TPasswordStrength s = StrengthOf(decoded, typed == generated_);
    if (!s.Rated) {
      line = "Not rated here: Generate one, or accept it unrated.";
    } else {
      // A password with exactly the minimum number of bits counts as strong.
      line = (s.Bits >= tools::kMinimumPasswordBits ? "Strong: " : "Weak: ") +
             tools::DescribeDuration(tools::GuessingSeconds(s.Bits)) + " to guess";
    }
  }
  // All branches meet here, so the decoded password is wiped whether or not it could be rated.
  WipeText(decoded);
  tk_.SetText(c_.Strength, line);
}

// --- choosing files -----------------------------------------------------------------------------

void TMakerForm::ChooseInto(TPathField& field, const char* title,
                            const std::vector<tk::FileType>& types) {
  const std::vector<std::string> chosen = forms_.OpenFiles(c_.Window, title, types, false);
  // An empty result means the dialog was cancelled, and the former path stays.
  if (!chosen.empty()) SetPath(field, chosen.front());
}

void TMakerForm::OnChooseOutput() {
  // The dialog starts from the current output path. Cancelling leaves the field as it was, which
  // Check relies on when it asks for a missing output.
  if (auto file = forms_.SaveFile(c_.Window, "Save the self-decrypting file as", kPrograms,
                                  PathIn(output_)))
    SetPath(output_, *file);
}

// --- keys, Make, Close --------------------------------------------------------------------------

void TMakerForm::OnKey(int key) {
  if (key == tk::key::Escape) {
    // Escape follows the Close button: it cancels a run in progress and closes the window
    // otherwise.
    OnClose();
  } else if (key == tk::key::Return) {
    // Needs no test of run_ here, as OnMake returns by itself during a run.
    OnMake();
  } else if (key == kDelete && !run_ && tk_.Enabled(c_.FileList)) {
    OnRemove();
  } else if (!run_) {
    ShowStrength();  // a key in a password field, or anywhere: the line stays current
  }
}

int TMakerForm::Box(const std::string& text, unsigned flags) {
  // Returns the button pressed; of the callers here, only the question about replacing a file uses
  // it.
  return tk_.MessageBox(c_.Window, kMakerCaption, text, flags);
}

bool TMakerForm::Check(std::string& decoded, std::string& output) {
  // The tests run from the files through the password to the output and stop at the first failure,
  // with one box and the focus on the control to correct. decoded and output are meant for use
  // only after a true result; decoded may be filled even when a later test fails, so the caller
  // wipes it either way.
  if (files_.Files().empty()) {
    Box("Add the files to send first: Add files..., Add folder..., or drop them here.");
    tk_.SetFocus(c_.AddFiles);
    return false;
  }
  const std::string typed = tk_.Text(c_.Password);
  if (typed.empty()) {
    Box("Type a password twice, or let Generate make one.");
    tk_.SetFocus(c_.Password);
    return false;
  }
  if (typed != tk_.Text(c_.Repeat)) {
    Box("The two passwords differ: type the same password in both fields.");
    tk_.SetFocus(c_.Repeat);
    return false;
  }
  if (UnescapePassword(typed, decoded) < 0) {
    Box("The password has a '$' that starts no escape: type $$ for one dollar sign.");
    tk_.SetFocus(c_.Password);
    return false;
  }
  const tools::TPasswordStrength strength = StrengthOf(decoded, typed == generated_);
  // An empty refusal means the password may be used. The tick in "Accept a weak password" goes
  // into that decision, for unrated passwords as well as weak ones.
  if (!tools::StrengthRefusal(strength, forms_.Checked(c_.WeakAccepted)).empty()) {
    Box(strength.Rated
            ? "This password is too weak: whoever has the file can guess it in " +
                  tools::DescribeDuration(tools::GuessingSeconds(strength.Bits)) +
                  ". Choose a longer one, let Generate make one, or tick \"Accept a weak "
                  "password\"."
            : "This program cannot rate a typed password. Let Generate make one, or tick "
              "\"Accept a weak password\" to use it unrated.");
    tk_.SetFocus(c_.Password);
    return false;
  }
  output = PathIn(output_);
  // Asks once through the save dialog. If the path is still empty the dialog was cancelled, and
  // Make stops without a further box.
  if (output.empty()) {
    OnChooseOutput();
    output = PathIn(output_);
    if (output.empty()) return false;
  }
  os::PathFacts facts;
  if (os::LookAt(output, facts) &&
      Box(FileName(output) + " already exists. Replace it?",
          tk::mb::YesNo | tk::mb::IconQuestion) != tk::mb::IdYes)
    return false;
  return true;
}

void TMakerForm::OnMake() {
  // RunPacking pumps messages while it waits, so a Return key can arrive here in the middle of a
  // run. Without this test a second run would start inside the first.
  if (run_) return;
  std::string decoded, output;
  // Declared after decoded, so it is destroyed first and wipes the text while the string still
  // exists, also when Check refuses or something throws.
  TWipeOnExit forget(decoded);
  if (!Check(decoded, output)) return;
  RunPacking(decoded, output);
}

void TMakerForm::RunPacking(const std::string& decoded, const std::string& output) {
  TMakeRequest request;
  request.Files = &files_;
  request.Settings = SettingsFromWindow();
  request.DecodedPassword = decoded;
  request.Output = output;
  // The request holds a copy of the password of its own, which needs its own wiping beside the one
  // in OnMake.
  TWipeOnExit forget(request.DecodedPassword);
  std::unique_ptr<TPackingRun> run;
  std::vector<std::string> notes;
  try {
    // Fetching the decryptor, building the job and starting the run can all raise. The window has
    // not entered its running state yet, so the catch only has to report and return.
    request.DecryptorImage = env_.Decryptor();
    tools::TPackJob job = JobFor(request, notes);
    // Notes are shown before the run exists, so the user reads them with no packing under way.
    for (const std::string& note : notes) Box("Note: " + Lossy(note), tk::mb::Ok);
    run = std::make_unique<TPackingRun>(std::move(job));
  } catch (const std::exception& e) {
    Box(std::string("The file cannot be made: ") + Lossy(e.what()));
    return;
  }
  if (!env_.SettingsFile.empty()) SaveSettings(env_.SettingsFile, request.Settings);

  // Borrowed: run owns the object, and run_ is cleared below before run goes out of scope.
  run_ = run.get();
  // Forgets the previous result, so that a failed or cancelled run does not offer an older file
  // through Show in folder.
  made_.clear();
  SetRunning(true);
  // No percentage equals -1, so the first pass sets the bar even at 0; after that it is touched
  // only when the figure changes.
  int shown = -1;
  while (!run->Finished()) {
    // Keeps the window alive and is the way a Cancel gets in: the click runs OnClose from within
    // this call. The short sleep below keeps the loop from using a whole processor core.
    tk_.ProcessMessages();
    if (const int percent = run->Percent(); percent != shown) tk_.SetProgress(c_.Progress, shown = percent);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Cleared before the outcome is reported: with run_ still set, OnClose would go on cancelling a
  // finished run instead of closing the window.
  run_ = nullptr;
  const bool cancelled = run->Cancelled();
  try {
    // Raises when packing failed, so the lines below are reached only without an error. It is
    // asked after a cancel too, which sends a failure in a cancelled run to the same catch.
    const tools::TPackSummary summary = run->Result();
    if (cancelled) {
      tk_.SetText(c_.Status, "Cancelled: no file was made.");
    } else {
      // Set before SetRunning(false), which reads it to decide on the bar, the Show button and the
      // focus.
      made_ = output;
      tk_.SetProgress(c_.Progress, 100);
      tk_.SetText(c_.Status, "Made " + FileName(output) + ": " + DescribeSize(summary.FileSize) + ".");
    }
  } catch (const std::exception& e) {
    tk_.SetText(c_.Status, "No file was made.");
    // The controls are usable again before the box opens. made_ is still empty here, so the bar
    // disappears and the focus goes to Make.
    SetRunning(false);
    Box(std::string("The file could not be made: ") + Lossy(e.what()));
    return;
  }
  SetRunning(false);
}

void TMakerForm::SetRunning(bool running) {
  for (tk::ControlId id :
       {c_.FileList, c_.AddFiles, c_.AddFolder, c_.Remove, c_.Password, c_.Repeat, c_.Generate,
        c_.Copy, c_.WeakAccepted, c_.English, c_.Title, c_.Link, c_.Notice, c_.Description,
        c_.ChooseDescription, c_.Picture, c_.ChoosePicture, c_.Setup, c_.RunFile, c_.Output,
        c_.ChooseOutput, c_.Make, c_.Preview})
    tk_.SetEnabled(id, !running);
  // The loop above has just enabled Copy with the rest; it stays enabled only if there is a
  // generated password to copy.
  if (!running) tk_.SetEnabled(c_.Copy, !generated_.empty());
  // Close is not in the list above because it has to stay usable as the Cancel button.
  tk_.SetText(c_.Close, running ? "Cancel" : "Close");
  // After a success the full bar stays visible; after a failure or a cancel it goes.
  tk_.SetVisible(c_.Progress, running || !made_.empty());
  tk_.SetVisible(c_.Show, !running && !made_.empty());
  if (running) {
    tk_.SetProgress(c_.Progress, 0);
    tk_.SetText(c_.Status, "Making " + FileName(PathIn(output_)) + "...");
    // Make has just been disabled, so the focus moves to the one button that still acts; Return
    // there cancels the run.
    tk_.SetFocus(c_.Close);
  } else {
    tk_.SetFocus(made_.empty() ? c_.Make : c_.Show);
  }
}

void TMakerForm::OnPreview() {
  if (run_) return;
  // Each way out has to enable the window again, or it would stay deaf to input. The catch does so
  // before its box opens.
  tk_.SetEnabled(c_.Window, false);  // the preview is modal, as a box is
  try {
    ShowPreview(tk_, SettingsFromWindow(), PathIn(output_));
  } catch (const std::exception& e) {
    tk_.SetEnabled(c_.Window, true);
    Box(std::string("The preview cannot be shown: ") + Lossy(e.what()));
    return;
  }
  tk_.SetEnabled(c_.Window, true);
  // Only after the window is enabled, since a disabled window cannot take the focus.
  tk_.SetFocus(c_.Preview);
}

void TMakerForm::OnClose() {
  if (run_) {
    // Only asks the run to stop. The loop in RunPacking sees it finish and reports the outcome,
    // and the window stays open; closing it takes a second press.
    run_->Cancel();
    return;
  }
  tk_.PostClose(c_.Window);
}

}  // namespace sdf::maker
