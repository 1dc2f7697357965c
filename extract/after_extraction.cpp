/*
 * Opens what a run left behind through the shell. Empty fields in the result are passed over, and
 * the folder view is the fallback, used only when no file was marked to run.
 */
#include "extract/after_extraction.h"

#include "extract/paths.h"

namespace sdf {

void OpenWithShell(os::Shell& shell, const std::string& path) {
  shell.Execute("Open", path, "", FolderPart(path), os::ShowNormal);
}

void OpenFolderView(os::Shell& shell, const std::string& folder) {
  shell.Execute("open", "explorer.exe", "/n,/e," + FolderPart(folder), "", os::ShowNormal);
}

void RunFollowUpActions(os::Shell& shell, const ExtractionResult& result) {
  if (!result.MessageFile.empty()) OpenWithShell(shell, result.MessageFile);
  if (!result.RunFile.empty()) {
    OpenWithShell(shell, result.RunFile);
  } else if (!result.ExtractedDir.empty()) {
    OpenFolderView(shell, result.ExtractedDir);
  }
}

}  // namespace sdf
