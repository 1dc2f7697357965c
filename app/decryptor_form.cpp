// Construction, the start-up sequence and the package description steps.
#include "app/decryptor_form.h"

#include <utility>

#include "extract/paths.h"
#include "os/native_path.h"
#include "package/pe_image.h"
#include "ui/link_settings.h"
#include "ui/package_view.h"
#include "ui/picture.h"
#include "ui/texts.h"

namespace sdf {
namespace {

// Builds the window, then reads the package trailer once and either shows the package or refuses
// the file. The constructor ties the window's events to members, creates the controls and runs
// LoadPackage, which puts a trailer reader on the open stream and hands the result to ShowPackage
// and ShowNotice. Failures end in RefuseFile, which sets the exit code, shows a box and posts the
// close request.
constexpr std::size_t kModulePathLimit = 255;

}  // namespace

// packagePath_ and marks_ are declared before downloadMark_ and so initialised first. The mark is
// read through the member because the parameter has been moved from by then.
TDecryptorForm::TDecryptorForm(tk::Toolkit& toolkit, os::Shell& shell, std::string packagePath,
                               os::DownloadMarks& marks)
    : toolkit_(toolkit),
      shell_(shell),
      packagePath_(std::move(packagePath)),
      marks_(marks),
      downloadMark_(marks_.Read(packagePath_)) {
  // The handlers capture this, so the form must stay at one address for as long as the window can
  // call them.
  WindowEvents events;
  events.OkClick = [this] { OkClick(); };
  events.OkKeyUp = [this](int key) { OkKeyUp(key); };
  events.CancelClick = [this] { CancelClick(); };
  events.RevealClick = [this] { RevealClick(); };
  events.BrowseClick = [this] { BrowseClick(); };
  events.LinkClick = [this] { LinkClick(); };
  events.PasswordKeyUp = [this](int key) { PasswordKeyUp(key); };
  events.RichTextLinkClick = [this](const std::string& url) { RichTextLinkClick(url); };
  events.PaintPicture = [this](tk::Canvas& canvas) {
    // Picture is tested at each paint because the window exists before LoadPackage fills it.
    if (Picture) PaintPicture(canvas, *Picture);
  };
  events.ReleasePackage = [this] { ReleasePackage(); };
  controls_ = BuildWindow(toolkit_, events, FallbackLinkCaption());
  LoadPackage();
}

TDecryptorForm::~TDecryptorForm() = default;

std::string TDecryptorForm::Translate(const std::string& key) const {
  return TranslateText(state_.LanguageIndex, key);
}

void TDecryptorForm::Close() { toolkit_.PostClose(controls_.MainWindow); }

void TDecryptorForm::LoadPackage() {
  state_.Busy = false;
  state_.PasswordHidden = true;
  state_.FailedAttempts = 0;
  state_.ProgramDir = FolderPart(os::LeadingPath(packagePath_, kModulePathLimit));
  // ProgramDir is the suggested destination and also the fallback when the chosen folder cannot be
  // made.
  toolkit_.SetPathText(controls_.DestinationEdit, state_.ProgramDir);
  // Nothing here may escape: whatever fails, the file is refused with a box and the window
  // closes. Only a notice answered No closes it without a word.
  TPackageTrailer trailer;
  try {
    Picture = toolkit_.LoadBitmap(std::string());
    PackageStream = std::make_unique<TFileStream>(packagePath_, os::AccessRead | os::ShareDenyNone);
    trailer_ = std::make_unique<TTrailerReader>(*PackageStream);
    toolkit_.CenterOnScreen(controls_.MainWindow);
    const TrailerRead read = trailer_->ReadTrailer(trailer, TrailerBlocks::Inflate);
    if (read == TrailerRead::NoMagic) {
      // The bare decryptor ends where its image ends; anything else was cut short or damaged.
      if (BytesAfterImage(*PackageStream) == 0) return RefuseFile(kExitNoPackage, false);
      return RefuseFile(kExitDamaged, false);
    }
    if (read == TrailerRead::NoDesign) return RefuseFile(kExitDamaged, false);
    ShowPackage(trailer);
    // Only No is negative; 0 (no notice) and 1 (Yes) both go on.
    if (ShowNotice(trailer.Notice) < 0) return Close();
    toolkit_.SetCaret(controls_.RichTextView, 0);
  } catch (...) {
    // Once the design is read, the box speaks the package's language.
    if (trailer.DesignRead) state_.LanguageIndex = trailer.Design.Language;
    // The trailer is declared outside the try so that DesignRead can still be asked here.
    RefuseFile(kExitDamaged, trailer.DesignRead);
  }
}

// Before the window is shown, so the box has no owner, as the notice has not.
void TDecryptorForm::RefuseFile(int exitCode, bool packageLanguage) {
  if (!packageLanguage)
    state_.LanguageIndex = os::UserLanguageIsGerman() ? LanguageGerman : LanguageEnglish;
  exitCode_ = exitCode;
  // The second text is split after \xE4 because a hex escape takes in every hex digit that
  // follows, and the d would join it.
  const char* key = exitCode == kExitNoPackage
                        ? "Dieses Programm enth\xE4lt keine Dateien."
                        : "Die Datei ist besch\xE4" "digt oder unvollst\xE4ndig. Bitte laden Sie sie noch einmal herunter.";
  toolkit_.MessageBox(tk::kNoControl, Translate("SDF Fehler"), Translate(key),
                      tk::mb::Ok | tk::mb::IconExclamation);
  Close();
}

void TDecryptorForm::ShowPackage(TPackageTrailer& trailer) {
  // SettleDestination reads this later to choose between the setup folder and the destination
  // field.
  state_.InstallMode = trailer.InstallMode;
  sdf::ShowPackage(toolkit_, controls_, trailer, state_.LanguageIndex, Picture);
  // Both link strings are moved out, so the trailer's own must not be read afterwards. The
  // fallbacks replace an absent value, not an empty one.
  state_.LinkUrl = std::move(trailer.LinkUrl).value_or(kFallbackLinkUrl);
  state_.LinkCaption = std::move(trailer.LinkCaption).value_or(FallbackLinkCaption());
}

int TDecryptorForm::ShowNotice(const std::optional<std::string>& notice) {
  if (!notice) return 0;
  const int answer = toolkit_.MessageBox(tk::kNoControl, Translate("Hinweis"), *notice,
                                         tk::mb::YesNo | tk::mb::IconQuestion);
  return answer == tk::mb::IdYes ? 1 : -1;
}

void TDecryptorForm::ReleasePackage() {
  // The reader goes first because it reads through the stream. A run started after this finds
  // trailer_ null and stops with an error box.
  trailer_.reset();
  PackageStream.reset();
}

}  // namespace sdf
