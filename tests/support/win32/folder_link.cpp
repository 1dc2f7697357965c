#include "tests/support/folder_link.h"

#include <windows.h>

#include <string>

namespace sdf::test {

namespace {

// Wine starts a Unix program named by its path on the drive of the Unix root; the link is made
// in link's folder, to target's name there, so that no Unix path need be known.
bool PlantThroughWine(const std::filesystem::path& target, const std::filesystem::path& link) {
  const std::wstring program = L"Z:\\bin\\ln";
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  std::wstring command = L"ln -s \"" + target.lexically_relative(link.parent_path()).generic_wstring() +
                         L"\" \"" + link.filename().wstring() + L"\"";
  const std::wstring folder = link.parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine's handle of a Unix program tells neither its end nor its exit code: look instead.
  for (int waited = 0; waited < 10000; waited += 10) {
    const DWORD attributes = GetFileAttributesW(link.wstring().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    Sleep(10);
  }
  return false;
}

}  // namespace

bool PlantFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, link, error);
  return !error || PlantThroughWine(target, link);
}

void RemoveFolderLink(const std::filesystem::path& link) {
  if (!DeleteFileW(link.wstring().c_str())) RemoveDirectoryW(link.wstring().c_str());
}

}  // namespace sdf::test
