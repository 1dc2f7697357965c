#include "packing/platform.h"

namespace sdf::tools {

// The page carries the decryptor and hands it over itself.
std::optional<std::string> EmbeddedDecryptor() { return std::nullopt; }

std::filesystem::path OwnProgramFile() { return {}; }

}  // namespace sdf::tools
