#include "os/system.h"

#include "os/internal/native_prefix.h"

namespace os {

std::string WithBackslash(std::string folder) {
  // A folder the user wrote ends its prefix with the system's separator ("\x01C:/\xCE\xA9/\x01"):
  // it moves behind the prefix, so that names joined to it follow one separator.
  const std::size_t prefix = NativePrefixLength(folder);
  if (prefix == folder.size() && prefix > 3 && folder[prefix - 2] == '/') {
    folder.erase(prefix - 2, 1);
  }
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace os
