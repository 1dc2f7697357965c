// Download marks that a test hands out and records, in place of the platform's streams. Each
// write keeps the file's contents as they stood at that moment (read through the platform
// layer, which on Windows cannot open a file still held open for writing).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "os/download_mark.h"
#include "streams/stream.h"

namespace sdf::test {

class RecordingMarks : public os::DownloadMarks {
 public:
  struct MarkWrite {
    std::string Path, Mark;
    bool Readable = false;
    std::string Contents;  // of Path when Write was asked for
  };

  std::string Read(const std::string& path) override {
    Reads.push_back(path);
    const auto found = Given.find(path);
    return found == Given.end() ? std::string() : found->second;
  }

  void Write(const std::string& path, const std::string& mark) override {
    MarkWrite write;
    write.Path = path;
    write.Mark = mark;
    TFileStream file(path, os::AccessRead | os::ShareDenyWrite);
    write.Readable = file.IsOpen();
    if (write.Readable) {
      write.Contents.resize(static_cast<std::size_t>(file.Size()));
      if (!write.Contents.empty()) {
        file.ReadBlock(&write.Contents[0], static_cast<std::int32_t>(write.Contents.size()));
      }
    }
    Writes.push_back(write);
  }

  std::map<std::string, std::string> Given;  // path -> the mark Read answers
  std::vector<std::string> Reads;
  std::vector<MarkWrite> Writes;
};

}  // namespace sdf::test
