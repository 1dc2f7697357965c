// The download mark: the Zone.Identifier stream Windows attaches to a file that came from the
// internet, which makes the shell warn before a marked document or program is opened. A program
// that arrived marked passes its mark on to the files it writes, so that they warn the same way
// as the files of a downloaded zip do.
#pragma once

#include <cstddef>
#include <string>

namespace os {

constexpr std::size_t kMaxDownloadMark = 4096;

// True for a mark worth passing on: at most kMaxDownloadMark bytes, with a [ZoneTransfer]
// section that holds a numeric ZoneId. Anything else is ignored as if there were none.
bool IsDownloadMark(const std::string& text);

class DownloadMarks {
 public:
  virtual ~DownloadMarks() = default;
  // path's mark as it stands (ReferrerUrl, HostUrl and all), or empty when it has none that
  // IsDownloadMark accepts.
  virtual std::string Read(const std::string& path) = 0;
  // Gives path the mark; nothing when mark is empty. A file system without streams refuses,
  // and that is ignored: the file itself is complete either way.
  virtual void Write(const std::string& path, const std::string& mark) = 0;
};

// The path:Zone.Identifier stream on Windows; POSIX file systems have no such stream, so there
// nothing is ever read or written.
DownloadMarks& SystemDownloadMarks();

}  // namespace os
