#include "tools/sdfx/space_check.h"

#include "extract/paths.h"
#include "os/system.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools {

namespace {

// The folder itself when it stands, else its nearest existing parent: the check comes before
// anything of the destination is made.
std::string ExistingFolderOf(std::string folder) {
  while (!folder.empty() && !os::FolderExists(folder)) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    folder = FolderPart(folder);
  }
  return folder.empty() ? os::CurrentFolder() : folder;
}

}  // namespace

void CheckFreeSpace(std::int64_t needed, const std::string& folder, const std::string& shown) {
  const std::int64_t free = os::FreeSpace(ExistingFolderOf(folder));
  if (free < 0 || needed <= free) return;
  throw EFailure(FailureKind::Usage, "not enough space in " + shown + ": the files need " +
                                     std::to_string(needed) + " bytes, " + std::to_string(free) +
                                     " bytes are free (--no-space-check writes anyway)");
}

}  // namespace sdf::tools
