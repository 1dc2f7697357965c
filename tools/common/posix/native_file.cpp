/*
 * Passes the path's bytes to fopen unchanged, without converting any encoding.
 */
#include "tools/common/native_file.h"

namespace sdf::tools {

std::FILE* OpenNativeFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace sdf::tools
