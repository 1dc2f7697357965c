// The rest of the platform layer in the browser, where there are no folders, no temporary
// files and no programs to start: each call answers as a system without them would. The
// locale comparison is left out: only the window program and the run's after-steps ask for
// it, and neither is part of the browser reader.
#include "os/system.h"

#include "os/file.h"
#include "os/folder_chain.h"

namespace os {

void RestrictDllSearch() {}

std::string ModulePath() { return {}; }
std::string CurrentFolder() { return {}; }
std::string TempFolder() { return {}; }
std::string CreateTempFile(const std::string&) { return {}; }
FileHandle CreateOpenTempFile(const std::string&, std::string& path) {
  path.clear();
  return kInvalidHandle;
}

bool FolderExists(const std::string&) { return false; }

bool FileExists(const std::string& path) {
  const FileHandle file = FileOpen(path, AccessRead);
  FileClose(file);
  return file != kInvalidHandle;
}

bool MakeFolder(const std::string&) { return false; }
bool RemoveFile(const std::string&) { return false; }

namespace {

class NoShell : public Shell {
 public:
  void Execute(const std::string&, const std::string&, const std::string&, const std::string&,
               int) override {}
};

}  // namespace

Shell& SystemShell() {
  static NoShell shell;  // stateless
  return shell;
}

}  // namespace os
