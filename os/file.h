// File handles of the platform layer.
//
// Paths are byte strings in Windows-1252 with backslashes, as the program sees them on Windows.
// The POSIX backend translates at its edge: '\' becomes '/', and names are converted between
// Windows-1252 and UTF-8, so everything above this layer is written for Windows paths only.
// A path the user's system gave, which that spelling may not hold, begins with a native prefix
// (os/native_path.h).
//
// No call here throws. A failed open gives kInvalidHandle; reads and writes on it give 0 and
// seeks give -1, which is what the streams above expect. A read the system refuses gives -1,
// so that it is never taken for the end of the file.
#pragma once

#include <cstdint>
#include <string>

namespace os {

using FileHandle = std::intptr_t;
constexpr FileHandle kInvalidHandle = -1;

// Open modes. ModeCreate creates or empties the file for reading and writing, unshared;
// ModeCreateNew the same for a name where nothing stands yet (anything there, a link
// included, makes the open fail). Any other value opens an existing file: the low two bits
// pick the access, bits 4..7 the sharing.
constexpr std::uint16_t ModeCreate = 0xFFFF;
// ModeTemporary opens an existing new temporary file (CreateTempFile) for reading and writing,
// unshared, so that the system deletes it when its last handle closes, whatever ends the
// process: Windows' FILE_FLAG_DELETE_ON_CLOSE with FILE_ATTRIBUTE_TEMPORARY; on POSIX the name
// is removed right after the open. One handle serves the file's whole life.
constexpr std::uint16_t ModeTemporary = 0xFFFE;
constexpr std::uint16_t ModeCreateNew = 0xFFFD;
constexpr std::uint16_t AccessRead = 0x0;
constexpr std::uint16_t AccessWrite = 0x1;
constexpr std::uint16_t AccessReadWrite = 0x2;
constexpr std::uint16_t ShareCompat = 0x00;
constexpr std::uint16_t ShareExclusive = 0x10;
constexpr std::uint16_t ShareDenyWrite = 0x20;
constexpr std::uint16_t ShareDenyRead = 0x30;
constexpr std::uint16_t ShareDenyNone = 0x40;

// Seek origins, the same numbers as the Windows move methods.
constexpr std::uint16_t SeekBegin = 0;
constexpr std::uint16_t SeekCurrent = 1;
constexpr std::uint16_t SeekEnd = 2;

FileHandle FileOpen(const std::string& path, std::uint16_t mode);
// Bytes read; 0 at the end of the file (and on kInvalidHandle), -1 when the system refused
// the read (LastErrorCode says why).
std::int32_t FileRead(FileHandle file, void* buffer, std::int32_t count);
// Bytes written; fewer than count (0 included) when the disk is full or the call failed.
std::int32_t FileWrite(FileHandle file, const void* buffer, std::int32_t count);
// New position, or -1 on failure (invalid handle, unknown origin, a position below 0).
std::int32_t FileSeek(FileHandle file, std::int32_t offset, std::uint16_t origin);
// Cuts or extends the file at its current position.
bool FileSetEnd(FileHandle file);
void FileClose(FileHandle file);

}  // namespace os
