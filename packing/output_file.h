// The output's way into place. Everything sdfpack writes goes first into side files in the
// output's folder, each created exclusively under a random name (never through a link that
// stands there, never over another file) and removed however the run ends; the output itself
// is touched once, by the final rename.
#pragma once

#include <cstdint>
#include <string>

#include "os/file.h"
#include "os/folder.h"

namespace sdf::tools {

// The output's folder held open and the output's name in it.
class TOutputPlace {
 public:
  // output as the user gave it (the system's spelling). Raises EFailure Exists naming it
  // when a file stands there and overwrite is not set, EFailure Io when the folder cannot be
  // opened or the name cannot be carried.
  TOutputPlace(const std::string& output, bool overwrite);

  const std::string& Output() const { return output_; }
  bool Overwrite() const { return overwrite_; }
  const os::Folder& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }

 private:
  std::string output_;
  bool overwrite_;
  os::Folder folder_;
  std::string name_;  // a program path element
};

// One side file, open for reading and writing until Close; removed by the destructor unless
// it became the output.
class TSideFile {
 public:
  // role ends its name ("part", "unsigned", "signed"). Raises EFailure Io when none can be made.
  TSideFile(const TOutputPlace& place, const char* role);
  // Only a random name where nothing stands, for a program that refuses to write over a file
  // and makes its output itself: a name nobody can guess in time to plant a link at it.
  struct TNameOnly {};
  TSideFile(const TOutputPlace& place, const char* role, TNameOnly);
  ~TSideFile();
  TSideFile(const TSideFile&) = delete;
  TSideFile& operator=(const TSideFile&) = delete;

  os::FileHandle Handle() const { return handle_; }
  // Where other programs find it: the system's spelling of its path.
  std::string NativePath() const;
  void Close();
  // Closes it and renames it onto the output (replacing one only with overwrite); raises
  // EFailure Exists when an output appeared meanwhile, EFailure Io otherwise.
  void BecomeOutput();

 private:
  const TOutputPlace& place_;
  std::string name_;
  os::FileHandle handle_ = os::kInvalidHandle;
  bool placed_ = false;
};

}  // namespace sdf::tools
