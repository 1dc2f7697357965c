/*
 * Reads from the running program itself: the bytes of a resource bound into it, and the path of
 * its own file. When Windows refuses, both return an empty result and raise nothing.
 */
#include "packing/platform.h"

#include <windows.h>

#include <vector>

namespace sdf::tools {

// The resource name sdfpack.rc gives the decryptor.
std::optional<std::string> EmbeddedDecryptor() {
  HRSRC found = FindResourceW(nullptr, L"SDFDECRYPT", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
}

std::filesystem::path OwnProgramFile() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut off, so the buffer doubles, from
    // 260 to 520 characters and on.
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace sdf::tools
