// The rest of the platform layer over POSIX calls. Paths cross the edge through NativePath
// and ProgramPath, so callers see Windows-style program paths here as well.
#include "os/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "os/folder_chain.h"
#include "os/internal/temp_name.h"
#include "os/posix/native_path.h"
#include "os/text_1252.h"

namespace os {
namespace {

bool Stat(const std::string& path, struct stat& info) {
  return stat(NativePath(path).c_str(), &info) == 0;
}

// Where a search for a free temporary name starts. Made once per thread: a std::random_device
// opens and reads the system's source each time it is made, which cost a small entry of the
// program's run more than its two temporary files themselves.
unsigned RandomStart() {
  thread_local std::minstd_rand numbers{std::random_device{}()};
  return static_cast<unsigned>(numbers());
}

// A new file under the names GetTempFileNameA gives: up to three characters of the prefix, a
// 16-bit number in hexadecimal that is not 0, ".tmp"; the number counts on from a random start
// until a name is free. Its descriptor (access: O_WRONLY or O_RDWR), or -1.
int CreateUniqueTemp(const std::string& prefix, int access, std::string& path) {
  const std::string stem = TempFolder() + prefix.substr(0, 3);
  unsigned number = RandomStart() & 0xFFFF;
  for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt, number = (number + 1) & 0xFFFF) {
    if (number == 0) continue;
    path = stem + TempFileSuffix(number);
    const int fd = open(NativePath(path).c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  path.clear();
  return -1;
}

// Removes everything inside the folder open as fd. Every step is relative to a descriptor that
// was opened with O_NOFOLLOW, so a link swapped in meanwhile is removed, never entered.
bool EmptyFolderAt(int fd) {
  DIR* folder = fdopendir(fd);
  if (folder == nullptr) {
    close(fd);
    return false;
  }
  bool emptied = true;
  std::vector<std::string> names;
  while (const dirent* item = readdir(folder)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat info;
    if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      emptied = sub >= 0 && EmptyFolderAt(sub) && unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 &&
                emptied;
    } else {
      emptied = unlinkat(fd, name.c_str(), 0) == 0 && emptied;
    }
  }
  closedir(folder);  // closes fd too
  return emptied;
}

}  // namespace

std::string ModulePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return ProgramPath(std::string(buffer.data(), static_cast<std::size_t>(length)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentFolder() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return ProgramPath(buffer.data());
}

std::string TempFolder() {
  const char* variable = std::getenv("TMPDIR");
  return WithBackslash(ProgramPath(variable != nullptr && *variable != '\0' ? variable : "/tmp"));
}

std::string CreateTempFile(const std::string& prefix) {
  std::string path;
  const int fd = CreateUniqueTemp(prefix, O_WRONLY, path);
  if (fd < 0) return {};
  close(fd);
  return path;
}

FileHandle CreateOpenTempFile(const std::string& prefix, std::string& path) {
  const int fd = CreateUniqueTemp(prefix, O_RDWR, path);
  if (fd < 0) return kInvalidHandle;
  ::unlink(NativePath(path).c_str());  // as ModeTemporary does
  return fd;
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return Stat(path, info) && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return Stat(path, info) && !S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path) {
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat info;
  return lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool MakeFolder(const std::string& path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

bool RemoveFile(const std::string& path) { return unlink(NativePath(path).c_str()) == 0; }

bool EmptyFolder(const std::string& path) {
  // A trailing slash would make the system follow a link standing at path.
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return EmptyFolderAt(fd);
  // A link or a file in the folder's place goes as a name; then the folder is made.
  struct stat info;
  if (lstat(native.c_str(), &info) == 0 && unlink(native.c_str()) != 0) return false;
  return CreateFolders(path);
}

std::int64_t FreeSpace(const std::string& path) {
  struct statvfs info;
  if (statvfs(NativePath(path).c_str(), &info) != 0) return -1;
  // A file system of no blocks (proc, sysfs) holds no files: its "0 free" tells nothing, and
  // the destination's creation says what is wrong there.
  if (info.f_blocks == 0) return -1;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

bool UserLanguageIsGerman() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value[0] == 'd' && value[1] == 'e';
  }
  return false;
}

bool TextEqualsIgnoreCase(const std::string& a, const std::string& b) {
  // A fixed Windows-1252 case folding stands in for the user's locale: program texts are
  // Windows-1252 whatever the POSIX locale says. The Windows comparison goes further (it
  // expands \xDF to "ss" and \xE6 to "ae", and ignores the soft hyphen); none of that occurs
  // in the texts the program compares, so one byte stays one byte here.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCase1252(a[i]) != UpperCase1252(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace os
