// The window object: the window and its controls, the run state, and the program's steps and
// handlers as thin members over package/, extract/ and ui/.
//
// Construction builds the window and runs the start-up sequence (LoadPackage); the caller then
// runs the toolkit's loop on Controls().MainWindow. Every way out is a close request posted to
// the window. The form is the extraction engine's observer while a run extracts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/run_state.h"
#include "extract/extraction.h"
#include "os/download_mark.h"
#include "os/system.h"
#include "package/records.h"
#include "package/trailer.h"
#include "streams/stream.h"
#include "toolkit/toolkit.h"
#include "ui/progress_display.h"
#include "ui/window.h"

namespace sdf {

// Exit codes of a file refused at start-up, those sdfx gives for the same files.
constexpr int kExitDamaged = 3;    // cut short or damaged: fetch it again
constexpr int kExitNoPackage = 6;  // the bare program: it holds no files

class TDecryptorForm : public ExtractionObserver {
 public:
  // packagePath: the file that holds the package (the program's own file; a package in tests).
  // Its download mark, read at start-up, is passed on to every file a run writes.
  TDecryptorForm(tk::Toolkit& toolkit, os::Shell& shell, std::string packagePath,
                 os::DownloadMarks& marks = os::SystemDownloadMarks());
  ~TDecryptorForm() override;
  TDecryptorForm(const TDecryptorForm&) = delete;
  TDecryptorForm& operator=(const TDecryptorForm&) = delete;

  const WindowControls& Controls() const { return controls_; }
  // The process's exit code once the loop has ended: 0, or kExitDamaged / kExitNoPackage when
  // start-up refused the file.
  int ExitCode() const { return exitCode_; }
  const TRunState& State() const { return state_; }

  // Start-up and the two buttons.
  void LoadPackage();
  void OkClick();
  void CancelClick();
  void ReleasePackage();
  void RunExtraction();

  // The package's Yes/No question: 1 Yes, 0 no notice, -1 No (start-up closes).
  int ShowNotice(const std::optional<std::string>& notice);

  // The other handlers of the window.
  void BrowseClick();
  void LinkClick();
  void RichTextLinkClick(const std::string& url);
  void RevealClick();
  void PasswordKeyUp(int key);
  void OkKeyUp(int key);

  // The extraction engine's reports.
  bool CancelRequested() override { return state_.CancelRequested; }
  void EntryNamed(const std::string& currentName) override;
  void DecryptProgress(std::int32_t done, std::int32_t total) override;
  void DecompressProgress(int percent) override;
  void UnreportedCopy(std::int64_t bytes) override { progress_.BeforeCopy(bytes); }
  void OverallProgress(int percent) override;

 private:
  std::string Translate(const std::string& key) const;
  void Close();
  void ShowRunError(const std::string& key);
  void ShowPercent(int percent);
  // Lets the window handle what is queued; a failing handler cannot abort a run half way.
  void ProcessPendingMessages();
  // The trailer's design, kind, picture, rich text and link on the window.
  void ShowPackage(TPackageTrailer& trailer);
  // Says why the file cannot be used, in the package's language or the user's, and closes.
  void RefuseFile(int exitCode, bool packageLanguage);
  void RefusePassword();
  void SettleDestination();
  void ExtractIntoDestination(const TUnlockedPackage& unlocked);

  tk::Toolkit& toolkit_;
  os::Shell& shell_;
  const std::string packagePath_;
  os::DownloadMarks& marks_;
  const std::string downloadMark_;
  WindowControls controls_;
  ProgressDisplay progress_{toolkit_, controls_};  // what the reports of a run show
  TRunState state_;
  std::unique_ptr<TFileStream> PackageStream;
  std::unique_ptr<TTrailerReader> trailer_;  // reads through PackageStream; keeps the tails
  std::unique_ptr<tk::Bitmap> Picture;
  int exitCode_ = 0;
};

}  // namespace sdf
