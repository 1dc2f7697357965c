// The two buttons and the extraction run's frame: password, destination, checks, the end.
#include "app/decryptor_form.h"
#include "crypto/password.h"
#include "crypto/secret.h"
#include "extract/after_extraction.h"
#include "extract/paths.h"
#include "ui/design.h"
#include "ui/texts.h"

namespace sdf {
namespace {

constexpr std::int32_t kAttemptsAllowed = 3;

// Clears a flag on every way out of the scope that set it.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

// The package is read from its start again by the next run, whatever this one did.
class RewindGuard {
 public:
  explicit RewindGuard(TStream* stream) : stream_(stream) {}
  ~RewindGuard() {
    if (stream_) stream_->SetPosition(0);
  }
  RewindGuard(const RewindGuard&) = delete;
  RewindGuard& operator=(const RewindGuard&) = delete;

 private:
  TStream* stream_;
};

}  // namespace

void TDecryptorForm::OkClick() {
  if (Translate(toolkit_.Text(controls_.OkButton)) == Translate("Turbo")) {
    toolkit_.ShowMinimizedNoActivate(controls_.MainWindow);
    return;
  }
  if (state_.Busy) return;
  FlagGuard busy(state_.Busy);
  if (toolkit_.Text(controls_.PasswordEdit).empty()) {
    toolkit_.MessageBox(controls_.MainWindow, toolkit_.Text(controls_.MainWindow),
                        Translate("Sie m\xFCssen ein Passwort eingeben!"),
                        tk::mb::Ok | tk::mb::SetForeground);
    toolkit_.SetFocus(controls_.PasswordEdit);
    return;
  }
  toolkit_.SetVisible(controls_.ProgressBar, true);
  RunExtraction();
}

void TDecryptorForm::CancelClick() {
  if (toolkit_.Text(controls_.ExitButton) == Translate("Abbruch")) {
    state_.CancelRequested = true;
  } else {
    Close();
  }
}

void TDecryptorForm::ShowRunError(const std::string& key) {
  toolkit_.Beep(tk::beep::Exclamation);
  toolkit_.MessageBox(controls_.MainWindow, Translate("SDF Fehler"), Translate(key), tk::mb::Ok);
}

void TDecryptorForm::RunExtraction() {
  TWipeOnExit forget(state_.DecodedPassword);  // each run decodes the field's text afresh
  UnescapePassword(toolkit_.Text(controls_.PasswordEdit), state_.DecodedPassword);
  if (state_.DecodedPassword.empty()) return;
  SettleDestination();
  RewindGuard rewind(PackageStream.get());
  if (!trailer_ || !trailer_->CheckMagic()) return ShowRunError("Keine g\xFCltige Zarazizozeved-Datei");
  try {
    // The password is checked as every reader checks it: the digest, then the key.
    const std::optional<TUnlockedPackage> unlocked = trailer_->Unlock(state_.DecodedPassword);
    if (!unlocked) return RefusePassword();
    ExtractIntoDestination(*unlocked);
  } catch (...) {
    progress_.Flush();  // the window as the run left it, behind the box
    ShowRunError("Fehler beim Entschl\xFCsseln!");
    // Unlike the captions a failed run would keep, the idle ones let the user retry or leave.
    ShowIdleCaptions(toolkit_, controls_, state_.LanguageIndex);
  }
}

// TargetDir and TargetDirOk. Creating the folders never ends a run: a destination that cannot
// be made sends the files to ProgramDir.
void TDecryptorForm::SettleDestination() {
  if (state_.InstallMode) {
    state_.TargetDir = SetupTempDir();
    // The setup folder stands in for the program's folder too; when it cannot be made, the
    // run has nowhere to write and fails before the first entry.
    state_.ProgramDir = state_.TargetDir;
  } else {
    state_.TargetDir = toolkit_.PathText(controls_.DestinationEdit);
    if (state_.TargetDir == "." || state_.TargetDir == "..") state_.TargetDir = os::CurrentFolder();
  }
  state_.TargetDirOk = false;
  try {
    state_.TargetDirOk = os::FolderExists(state_.TargetDir) ||
                         (!state_.TargetDir.empty() && os::CreateFolders(state_.TargetDir) &&
                          os::FolderExists(state_.TargetDir));
  } catch (...) {
    state_.TargetDirOk = false;
  }
}

void TDecryptorForm::RefusePassword() {
  ShowRunError("Pr\xFC" "fsummenfehler");
  if (++state_.FailedAttempts >= kAttemptsAllowed) Close();
}

void TDecryptorForm::ExtractIntoDestination(const TUnlockedPackage& unlocked) {
  toolkit_.SetText(controls_.StatusLabel, Translate("Bitte etwas Geduld..."));
  toolkit_.SetVisible(controls_.StatusLabel, true);
  toolkit_.SetVisible(controls_.ProgressBar, true);
  state_.CancelRequested = false;
  ShowRunCaptions(toolkit_, controls_, state_.LanguageIndex);
  progress_.Begin();

  state_.RunFile.clear();
  state_.MessageFile.clear();
  state_.ExtractedDir.clear();
  const std::string dest = state_.TargetDirOk ? state_.TargetDir : state_.ProgramDir;
  if (dest.empty()) throw EFailure(FailureKind::Io, "no folder to extract into");
  // The setup folder's name is fixed, so an earlier package's files would still lie there for
  // this one's setup program to load. Nothing is written unless it starts empty.
  if (state_.InstallMode && !os::EmptyFolder(dest)) {
    throw EFailure(FailureKind::Io, "the setup folder cannot be emptied");
  }
  ExtractionOptions options;
  options.DownloadMark = downloadMark_;
  options.Marks = &marks_;
  const ExtractionResult result = ExtractAll(*PackageStream, unlocked, dest, *this, options);
  progress_.Flush();
  state_.RunFile = result.RunFile;
  state_.MessageFile = result.MessageFile;
  state_.ExtractedDir = result.ExtractedDir;
  // The other files are written; the run still ends as a failed one, with its box.
  if (!result.Skipped.empty()) {
    throw EFailure(FailureKind::Unsafe, "entries refused: " + result.Skipped[0].Name);
  }

  if (!state_.CancelRequested) RunFollowUpActions(shell_, result);
  toolkit_.Beep(tk::beep::Default);
  ProcessPendingMessages();
  Close();
  toolkit_.SetText(controls_.StatusLabel, Translate("Dateien entschl\xFCsselt"));
}

}  // namespace sdf
