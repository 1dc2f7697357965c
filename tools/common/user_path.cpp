/*
 * Turns a false result of os::ProgramPathOfNative into a Usage failure whose message starts with
 * the path as given.
 */
#include "tools/common/user_path.h"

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

}  // namespace sdf::tools
