/*
 * Opens the folders of a path one component at a time, each through its parent's handle object,
 * starting from the destination. The last folder reached is cached and answers a repeated request
 * without a new walk.
 */
#include "extract/output_folders.h"

#include "os/error.h"
#include "package/failure.h"

namespace sdf {

TOutputFolders::TOutputFolders(const std::string& dest)
    : dest_(std::make_shared<const os::Folder>(os::Folder::Open(dest))), last_(dest_) {}

std::shared_ptr<const os::Folder> TOutputFolders::Walk(const std::string& folderPath, bool create,
                                                       TStop& stop) {
  if (folderPath == last_->Path()) return last_;
  const std::string& root = dest_->Path();
  if (folderPath.compare(0, root.size(), root) != 0) {
    throw EFailure(FailureKind::Io, folderPath + " is not below " + root);
  }
  std::shared_ptr<const os::Folder> folder = dest_;
  for (std::string::size_type start = root.size(), end; start < folderPath.size(); start = end + 1) {
    // Relies on the closing backslash of folderPath, so that a separator is found for each
    // component.
    end = folderPath.find('\\', start);
    const std::string name = folderPath.substr(start, end - start);
    auto child = std::make_shared<const os::Folder>(folder->Child(name, create));
    if (!child->IsOpen()) {
      // Saved before Look, which may set an error code of its own.
      stop.Code = os::LastErrorCode();
      stop.Kind = folder->Look(name);
      stop.Path = folder->Path() + name;
      return nullptr;
    }
    folder = std::move(child);
  }
  last_ = folder;
  return folder;
}

}  // namespace sdf
