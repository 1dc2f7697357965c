// Planting a symbolic link to a folder, for tests of what the platform layer does with one.
#pragma once

#include <filesystem>

namespace sdf::test {

// A link at link leading to the folder target; false where none can be made. Under Wine, whose
// Windows programs cannot make links, a Unix link is made through Wine's drive of the Unix
// root, which Windows programs then see as a reparse point.
bool PlantFolderLink(const std::filesystem::path& target, const std::filesystem::path& link);
// Removes such a link as itself (the library's removal may go into it under Wine).
void RemoveFolderLink(const std::filesystem::path& link);

}  // namespace sdf::test
