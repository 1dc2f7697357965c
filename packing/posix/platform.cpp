/*
 * Answers the platform questions for POSIX, finding the running program through Linux's
 * /proc/self/exe link.
 */
#include "packing/platform.h"

namespace sdf::tools {

std::optional<std::string> EmbeddedDecryptor() { return std::nullopt; }

std::filesystem::path OwnProgramFile() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

}  // namespace sdf::tools
