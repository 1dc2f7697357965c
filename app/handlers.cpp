// The window's small handlers and the progress reports of a run.
#include "app/decryptor_form.h"
#include "ui/progress_texts.h"

namespace sdf {
namespace {

constexpr int kEnter = 13;
constexpr std::size_t kFolderPathLimit = 260;

}  // namespace

void TDecryptorForm::BrowseClick() {
  const std::optional<std::string> folder =
      toolkit_.BrowseFolder(controls_.MainWindow, kFolderDialogTitle);
  if (!folder) return;
  // A run in progress keeps the folder it began with: it no longer reads these.
  state_.TargetDir = folder->substr(0, kFolderPathLimit);
  toolkit_.SetPathText(controls_.DestinationEdit, state_.TargetDir);
}

void TDecryptorForm::LinkClick() { RichTextLinkClick(state_.LinkUrl); }

void TDecryptorForm::RichTextLinkClick(const std::string& url) {
  shell_.Execute("open", url, std::string(), std::string(), os::Show);
}

void TDecryptorForm::RevealClick() {
  toolkit_.SetPasswordChar(controls_.PasswordEdit, state_.PasswordHidden ? '\0' : '*');
  state_.PasswordHidden = !state_.PasswordHidden;
  toolkit_.Invalidate(controls_.PasswordEdit);
}

void TDecryptorForm::PasswordKeyUp(int key) {
  if (key != kEnter || toolkit_.Text(controls_.PasswordEdit).empty()) return;
  if (toolkit_.Enabled(controls_.DestinationEdit)) {
    toolkit_.SetFocus(controls_.DestinationEdit);
  } else {
    toolkit_.SetFocus(controls_.OkButton);
    toolkit_.ProcessPaint(controls_.MainWindow);
  }
}

void TDecryptorForm::OkKeyUp(int key) {
  if (key == kEnter) OkClick();
}

void TDecryptorForm::ProcessPendingMessages() {
  try {
    toolkit_.ProcessMessages();
  } catch (...) {
  }
}

void TDecryptorForm::ShowPercent(int percent) {
  progress_.SetBar(percent);
  progress_.SetCaption(PercentCaption(percent));
}

void TDecryptorForm::EntryNamed(const std::string& currentName) {
  state_.CurrentName = currentName;
}

void TDecryptorForm::DecryptProgress(std::int32_t done, std::int32_t total) {
  state_.ProgressTotal = total;
  if (done == 0) {
    progress_.SetStatus(DecryptStatus(state_.LanguageIndex, state_.CurrentName), false);
  } else if (state_.ProgressTotal > 0) {
    ShowPercent(WholePercent(done, state_.ProgressTotal));
  }
  if (progress_.Show()) ProcessPendingMessages();
}

void TDecryptorForm::DecompressProgress(int percent) {
  // The new entry's text is painted as soon as it is shown, before the inflation goes on.
  if (percent == 0)
    progress_.SetStatus(DecompressStatus(state_.LanguageIndex, state_.CurrentName), true);
  ShowPercent(percent);
  if (progress_.Show()) ProcessPendingMessages();
}

// Between the phases of an entry: no input is taken here.
void TDecryptorForm::OverallProgress(int percent) {
  progress_.SetBar(percent);
  progress_.Update();
}

}  // namespace sdf
