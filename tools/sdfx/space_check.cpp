#include "tools/sdfx/space_check.h"

#include <vector>

#include "os/folder_chain.h"
#include "os/system.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools {

namespace {

// The folder itself when it stands, else its nearest existing parent: the check comes before
// anything of the destination is made. The folders are the ones its creation would make, so a
// path from the system (os/native_path.h) is taken apart the same way.
std::string ExistingFolderOf(const std::string& folder) {
  const std::vector<std::string> chain = os::FolderChain(folder);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (os::FolderExists(*it)) return *it;
  }
  return os::CurrentFolder();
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
