// The browser's random source: emscripten's getentropy, which asks crypto.getRandomValues.
// There is no file to hand a secret over in; the page shows a generated password itself.
#include "common/secrets.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace sdf::tools {

void SystemRandomBytes(void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const std::size_t piece = std::min<std::size_t>(count, 256);  // getentropy's limit
    if (getentropy(bytes, piece) != 0) throw std::runtime_error("the browser's random source failed");
    bytes += piece;
    count -= piece;
  }
}

bool WritePrivateFile(const std::string&, const std::string&) { return false; }

}  // namespace sdf::tools
