// A fresh, uniquely named folder under the system's temporary folder for one test, removed
// with everything in it when the object goes. Portable (std::filesystem only), so it serves
// the native build and the Windows build under Wine alike.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sdf::test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "sdf");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The program's spelling of a path inside the folder: backslashes, as os/file.h expects;
  // name is taken as Windows-1252 bytes and may use backslashes for subfolders.
  std::string ProgramPath(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The program's spelling of any path the test made; a name Windows-1252 cannot spell becomes
// a path from the system (os/native_path.h), as the tools' paths do.
std::string ProgramPathOf(const std::filesystem::path& path);

std::string ReadContents(const std::filesystem::path& path);
void WriteContents(const std::filesystem::path& path, const std::string& bytes);

// Points the user's temporary folder (TMPDIR on POSIX, TMP and TEMP on Windows) at folder.
void PointTempVariablesAt(const std::filesystem::path& folder);

// PointTempVariablesAt for the object's life, so that a test can see every temporary file a run
// leaves behind; the variables are as they were afterwards. create false leaves the path as it
// is (to point it at something that is not a folder).
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::filesystem::path& folder, bool create = true);
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

 private:
  struct Saved {
    std::string Name;
    bool WasSet;
    std::string Value;
  };
  std::vector<Saved> saved_;
};

}  // namespace sdf::test
