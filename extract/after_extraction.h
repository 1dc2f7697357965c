// What follows a complete run: the message file, then the marked file or the folder view.
#pragma once

#include <string>

#include "extract/extraction.h"
#include "os/system.h"

namespace sdf {

// The shell's "Open" on path, its folder as the working folder.
void OpenWithShell(os::Shell& shell, const std::string& path);
// "explorer.exe" with "/n,/e," + the folder.
void OpenFolderView(os::Shell& shell, const std::string& folder);
void RunFollowUpActions(os::Shell& shell, const ExtractionResult& result);

}  // namespace sdf
