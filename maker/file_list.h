// The files a package will hold, as the maker's list shows them: each a file or a folder the
// user added, stored under its own name (a folder with everything below it), with its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sdf::maker {

struct TListedFile {
  std::string Path;  // as the system spells it (UTF-8)
  bool Folder = false;
  std::int64_t Bytes = 0;  // a folder: of every file below it
  int Files = 1;           // a folder: how many files are below it
};

class TFileList {
 public:
  // Adds each path not in the list yet (a folder's files are walked now); a path that names
  // nothing is left out and returned, so that the caller can say so.
  std::vector<std::string> Add(const std::vector<std::string>& paths);
  // Removes the rows given (indexes into Files()), in any order.
  void Remove(std::vector<int> rows);

  const std::vector<TListedFile>& Files() const { return files_; }
  std::int64_t TotalBytes() const;
  int TotalFiles() const;
  // The rows as the list shows them: name (Windows-1252), size, the folder it is in.
  std::vector<std::vector<std::string>> Rows() const;
  // Beside the first file, named after it: "report.pdf" gives "report.exe". Empty without files.
  std::string DefaultOutput() const;

 private:
  std::vector<TListedFile> files_;
};

// "0 bytes", "999 bytes", "1.5 KB", "12.3 MB", "2.0 GB" (units of 1024).
std::string DescribeSize(std::int64_t bytes);

}  // namespace sdf::maker
