#include "os/posix/native_path.h"

#include <algorithm>

#include "os/text_1252.h"

namespace os {

std::string NativePath(const std::string& programPath) {
  std::string path = Utf8FromWindows1252(programPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string ProgramPath(const std::string& nativePath) {
  std::string path = Windows1252FromUtf8Lossy(nativePath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace os
