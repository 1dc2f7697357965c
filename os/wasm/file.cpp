// File handles in the browser: the only files are the ones the page hands to the module (the
// package a user chose), read-only, kept by the host script (Module.sdfHost, see
// web/worker_host.js) together with their positions. There is no writable file system: a
// create fails, writes give 0, unless the host makes files (the maker's output, see
// web/maker/host.js). What the reader saves goes out through its own sink instead.
#include "os/file.h"

#include <emscripten.h>

#include <cstdint>

namespace os {
namespace {

// clang-format off
EM_JS(int, HostOpen, (const char* path), { return Module.sdfHost.open(UTF8ToString(path)); });
EM_JS(int, HostRead, (int file, void* buffer, int count), {
  return Module.sdfHost.read(file, buffer, count);
});
EM_JS(double, HostSeek, (int file, double offset, int origin), {
  return Module.sdfHost.seek(file, offset, origin);
});
EM_JS(void, HostClose, (int file), { Module.sdfHost.close(file); });
EM_JS(int, HostCreate, (const char* path), {
  return Module.sdfHost.create ? Module.sdfHost.create(UTF8ToString(path)) : -1;
});
EM_JS(int, HostWrite, (int file, const void* buffer, int count), {
  return Module.sdfHost.write ? Module.sdfHost.write(file, buffer, count) : 0;
});
EM_JS(int, HostSetEnd, (int file), { return Module.sdfHost.setEnd ? Module.sdfHost.setEnd(file) : 0; });
// clang-format on

bool IsValid(FileHandle file) { return file >= 0; }

}  // namespace

FileHandle FileOpen(const std::string& path, std::uint16_t mode) {
  if (mode == ModeCreate) return HostCreate(path.c_str());
  // Else only reading: the low two bits name the access, and every sharing mode is granted.
  if ((mode & 0x3) != AccessRead) return kInvalidHandle;
  return HostOpen(path.c_str());
}

std::int32_t FileRead(FileHandle file, void* buffer, std::int32_t count) {
  if (!IsValid(file) || count <= 0) return 0;
  return HostRead(static_cast<int>(file), buffer, count);
}

std::int32_t FileWrite(FileHandle file, const void* buffer, std::int32_t count) {
  if (!IsValid(file) || count <= 0) return 0;
  return HostWrite(static_cast<int>(file), buffer, count);
}

std::int32_t FileSeek(FileHandle file, std::int32_t offset, std::uint16_t origin) {
  if (!IsValid(file) || origin > SeekEnd) return -1;
  const double target = HostSeek(static_cast<int>(file), offset, origin);
  return target < 0 || target > INT32_MAX ? -1 : static_cast<std::int32_t>(target);
}

bool FileSetEnd(FileHandle file) { return IsValid(file) && HostSetEnd(static_cast<int>(file)) != 0; }

void FileClose(FileHandle file) {
  if (IsValid(file)) HostClose(static_cast<int>(file));
}

}  // namespace os
