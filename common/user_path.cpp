/*
 * Hands the user's paths to the os layer and turns its refusals into EFailure: Usage for a path
 * that cannot be converted, Io for one that cannot be looked at or is no file.
 */
#include "common/user_path.h"

#include "os/error.h"
#include "os/folder_listing.h"
#include "os/native_path.h"
#include "package/failure.h"

namespace sdf::tools {

std::string ProgramPathOf(const std::string& userPath) {
  std::string path;
  if (!os::ProgramPathOfNative(userPath, path)) {
    throw EFailure(FailureKind::Usage, userPath + ": not a path this system can open");
  }
  return path;
}

std::filesystem::path StreamPathOf(const std::string& userPath) { return os::StreamPath(userPath); }

std::int64_t FileSizeOf(const std::string& userPath) {
  os::PathFacts facts;
  if (!os::LookAt(userPath, facts)) {
    throw EFailure(FailureKind::Io, "cannot read " + userPath + ": " + os::ErrorText(os::LastErrorCode()));
  }
  // The look can succeed on something other than a file, so the kind is checked before Size is
  // used.
  if (facts.Kind != os::NameKind::File) throw EFailure(FailureKind::Io, "cannot read " + userPath + ": not a file");
  return facts.Size;
}

}  // namespace sdf::tools
