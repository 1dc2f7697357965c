// POSIX file systems keep no Zone.Identifier stream: nothing to read, nowhere to write.
#include "os/download_mark.h"

namespace os {
namespace {

class NoDownloadMarks : public DownloadMarks {
 public:
  std::string Read(const std::string&) override { return {}; }
  void Write(const std::string&, const std::string&) override {}
};

}  // namespace

DownloadMarks& SystemDownloadMarks() {
  static NoDownloadMarks marks;
  return marks;
}

}  // namespace os
