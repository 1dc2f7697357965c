#include "common/secrets.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>
#include <string>

#include "common/user_path.h"

namespace sdf::tools {

void SystemRandomBytes(void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ULONG chunk = count > 0x10000000 ? 0x10000000 : static_cast<ULONG>(count);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      throw std::runtime_error("the system's random source failed");
    }
    bytes += chunk;
    count -= chunk;
  }
}

bool WritePrivateFile(const std::string& utf8Path, const std::string& text) {
  const std::wstring path = StreamPathOf(utf8Path).wstring();
  // The folder's inherited access applies, as for any file the user makes there (a profile
  // folder is the user's alone); CREATE_NEW never reuses a file that stands.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
                               nullptr) &&
                     written == text.size();
  const bool complete = CloseHandle(file) && wrote;
  if (!complete) DeleteFileW(path.c_str());
  return complete;
}

}  // namespace sdf::tools
