// Path routines of the extraction run. Paths are program paths (Windows-1252, backslashes).
#pragma once

#include <cstddef>
#include <string>

#include "os/native_path.h"

namespace sdf {

// '/' read as '\', as Windows reads it: the one separator rule, for stored names and for the
// paths a user gives a tool.
std::string BackslashSeparators(std::string path);

// Up to and including the last backslash or colon (os/native_path.h); empty when there is none.
using os::FolderPart;
// What follows the last backslash or colon.
std::string NamePart(const std::string& path);

// A stored name is safe when it is a drive root ("C:\") followed by one or more plain
// components, or one plain component alone ("report.txt", "C:report.txt"). Plain: not empty,
// "." or "..", no colon, no device name (CON, NUL, COM1 ...); no UNC or "\\?\" form; '/'
// counts as a separator (BackslashSeparators). Nor longer than Windows lets any path be
// (kMaxStoredName), nor with a component longer than any of its file systems holds
// (kMaxComponent): such a file could be written nowhere, and every reader refuses it alike.
constexpr std::size_t kMaxStoredName = 32767;
constexpr std::size_t kMaxComponent = 255;
bool IsSafeStoredName(const std::string& name);

// os::WithBackslash(dest) + the stored name (BackslashSeparators) without its drive root; touches
// no disk. For a
// safe name (IsSafeStoredName) the result lies below dest and names no device.
std::string OutputPath(const std::string& dest, const std::string& name);

// OutputPath, with the folders it needs created (failures are not reported here: the output
// file then cannot be created, which the run reports).
std::string BuildOutputPath(const std::string& dest, const std::string& name);

// The user's temporary folder + "sfd_inst\", created; empty when it cannot be made.
std::string SetupTempDir();
// A new empty temporary file named from prefix; empty on failure.
std::string TempFileName(const std::string& prefix);

}  // namespace sdf
