/*
 * Makes and removes the link through the standard library's non-throwing calls; a failed removal
 * is passed over in silence.
 */
#include "tests/support/folder_link.h"

namespace sdf::test {

bool PlantFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, link, error);
  return !error;
}

void RemoveFolderLink(const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::remove(link, error);
}

}  // namespace sdf::test
