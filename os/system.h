// The rest of the platform layer: program path, folders, temporary files, text comparison,
// and the shell. Paths follow the rules of os/file.h (Windows-1252, backslashes).
#pragma once

#include <cstdint>
#include <string>

#include "os/file.h"

namespace os {

// Restricts the search for DLLs loaded from now on to the system folder, so that a DLL planted
// beside the program (a download folder) is never picked up. The program's first call.
// No effect on POSIX.
void RestrictDllSearch();

// Full path of the running program.
std::string ModulePath();
// folder with one backslash at its end (added when missing; an empty folder becomes "\").
std::string WithBackslash(std::string folder);
// The process's current folder, without a trailing backslash (except a drive root).
std::string CurrentFolder();
// The user's folder for temporary files, ending in a backslash; empty on failure.
std::string TempFolder();
// A new empty file with a unique name in TempFolder(), named from up to three characters of
// prefix; its full path, or empty on failure.
std::string CreateTempFile(const std::string& prefix);
// Such a file made and opened in one call, open as FileOpen's ModeTemporary opens one (the
// system deletes it when the handle closes); path gets its name. kInvalidHandle on failure
// (LastErrorCode says why).
// Naming and opening apart cost a run of small files two more opens and closes per file.
FileHandle CreateOpenTempFile(const std::string& prefix, std::string& path);

bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// True when path itself, not what it leads to, is a link: a symbolic link, a junction or a
// mount point (on Windows other reparse points, such as cloud placeholders, are no links).
bool IsLink(const std::string& path);
// Creates every missing folder of path (relative paths count from the current folder).
// True when the folder exists afterwards.
bool CreateFolders(const std::string& path);
bool RemoveFile(const std::string& path);
// Makes path an empty folder: everything inside it is removed, files and folders, and a link
// (a symbolic link, a junction) is removed as a link, never followed, so its target stays
// untouched; a link or file standing at path itself is replaced by a new folder. False when
// something cannot be removed (a file in use, say); what could be removed is gone then.
bool EmptyFolder(const std::string& path);
// Bytes the current user may still write on the volume that holds the folder path; -1 when
// the system cannot tell.
std::int64_t FreeSpace(const std::string& path);

// The user's language for the system's own texts is German (Windows: the UI language; POSIX:
// LC_ALL, LC_MESSAGES or LANG, the first one set).
bool UserLanguageIsGerman();

// Equal under the user's locale, ignoring case (whole texts, full lengths).
bool TextEqualsIgnoreCase(const std::string& a, const std::string& b);

// Show states for Shell::Execute, the Windows values.
constexpr int ShowNormal = 1;
constexpr int Show = 5;

// The system shell, injected so that tests can record calls instead of starting programs.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual void Execute(const std::string& verb, const std::string& file,
                       const std::string& parameters, const std::string& folder, int show) = 0;
};

// ShellExecuteA on Windows; xdg-open (detached) on POSIX.
Shell& SystemShell();

}  // namespace os
