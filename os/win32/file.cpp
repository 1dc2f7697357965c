// File handles over kernel32. The HANDLE is carried as an intptr_t; INVALID_HANDLE_VALUE is
// the same bit pattern as kInvalidHandle (-1).
#include "os/file.h"

#include <windows.h>

#include <cstdint>

#include "os/internal/open_mode.h"
#include "os/win32/wide_path.h"

namespace os {
namespace {

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The access and sharing of an open mode; false for bits outside the mode table.
bool OpenFlags(std::uint16_t mode, DWORD& access, DWORD& share) {
  static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  // ShareCompat and ShareExclusive both deny everything: there is no DOS compatibility mode.
  static const DWORD kShare[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE};
  unsigned accessBits, shareBits;
  if (!SplitOpenMode(mode, accessBits, shareBits)) return false;
  access = kAccess[accessBits];
  share = kShare[shareBits];
  return true;
}

}  // namespace

FileHandle FileOpen(const std::string& path, std::uint16_t mode) {
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = 0;
  DWORD disposition = mode == ModeCreateNew ? CREATE_NEW : CREATE_ALWAYS;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (mode == ModeTemporary) {
    // Deleted by the system when the handle closes, also when the process is killed; kept in
    // the cache where it can be, since it is read back at once.
    disposition = OPEN_EXISTING;
    attributes = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE;
  } else if (mode != ModeCreate && mode != ModeCreateNew) {
    if (!OpenFlags(mode, access, share)) return kInvalidHandle;
    disposition = OPEN_EXISTING;
  }
  HANDLE handle = CreateFileW(WidePath(path).Get(), access, share, nullptr, disposition,
                              attributes, nullptr);
  return reinterpret_cast<FileHandle>(handle);
}

std::int32_t FileRead(FileHandle file, void* buffer, std::int32_t count) {
  // -1 is also the current-process pseudo-handle, so it never reaches the API.
  if (file == kInvalidHandle || count <= 0) return 0;
  DWORD read = 0;
  if (!ReadFile(ToHandle(file), buffer, static_cast<DWORD>(count), &read, nullptr)) {
    // A pipe's writer gone is its end, as a file's end is.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<std::int32_t>(read);
}

std::int32_t FileWrite(FileHandle file, const void* buffer, std::int32_t count) {
  if (file == kInvalidHandle || count <= 0) return 0;
  // WriteFile may take less than asked (pipes, some network shares); callers expect all or
  // a short count only when the disk is full, so go on until a call makes no progress.
  const char* bytes = static_cast<const char*>(buffer);
  std::int32_t total = 0;
  while (total < count) {
    DWORD written = 0;
    if (!WriteFile(ToHandle(file), bytes + total, static_cast<DWORD>(count - total), &written,
                   nullptr) ||
        written == 0) {
      break;
    }
    total += static_cast<std::int32_t>(written);
  }
  return total;
}

std::int32_t FileSeek(FileHandle file, std::int32_t offset, std::uint16_t origin) {
  if (file == kInvalidHandle || origin > SeekEnd) return -1;
  const DWORD position = SetFilePointer(ToHandle(file), offset, nullptr, origin);
  // Positions are signed 32-bit above this layer: what does not fit is a failure too.
  if (position == INVALID_SET_FILE_POINTER || position > 0x7FFFFFFFu) return -1;
  return static_cast<std::int32_t>(position);
}

bool FileSetEnd(FileHandle file) {
  return file != kInvalidHandle && SetEndOfFile(ToHandle(file)) != 0;
}

void FileClose(FileHandle file) {
  if (file != kInvalidHandle) CloseHandle(ToHandle(file));
}

}  // namespace os
