// The folders of a run's output files, reached from the destination one step at a time and
// never through a link (os/folder.h), made on the way where asked, so that a folder swapped
// for a link meanwhile leads no write elsewhere. The folder of the last file is kept: most
// entries share it (a packer writes a folder's files together).
#pragma once

#include <memory>
#include <string>

#include "os/folder.h"

namespace sdf {

class TOutputFolders {
 public:
  // Where a walk stopped: what stands at the step (None when nothing does), its path, and the
  // system's code of the failed step.
  struct TStop {
    os::NameKind Kind = os::NameKind::None;
    std::string Path;
    int Code = 0;
  };

  // dest: the destination's program path, opened here (IsOpen tells whether it could be).
  explicit TOutputFolders(const std::string& dest);
  bool IsOpen() const { return dest_->IsOpen(); }

  // The folder folderPath (ending in a backslash, below the destination), its missing folders
  // made with create; null where a step failed (stop says where and why).
  std::shared_ptr<const os::Folder> Walk(const std::string& folderPath, bool create, TStop& stop);

 private:
  std::shared_ptr<const os::Folder> dest_;
  std::shared_ptr<const os::Folder> last_;
};

}  // namespace sdf
