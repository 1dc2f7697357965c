// A zip archive written forward as one stream, for "save all": stored (not compressed)
// members, each followed by a data descriptor, so that nothing needs to be seeked back to or
// held whole. Names are UTF-8 (flag bit 11) with '/' between folders, and again in a Unicode
// Path field: some unpackers read the flag only from archives made on Unix, others only the
// field. So the archive says it was made on Unix, with a folder entry (0755) before the first
// file (0644) of each folder. Offsets past 4 GiB get the zip64 records; a member itself is
// below 2 GiB, as a package entry is.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "streams/stream.h"

namespace sdf::web {

class TZipWriter {
 public:
  // dosTime/dosDate: the modification stamp of every member, in MS-DOS form.
  TZipWriter(TStream& out, std::uint16_t dosTime, std::uint16_t dosDate);
  ~TZipWriter();

  // Starts a member; its bytes then go through Member(), and EndMember() closes it. The
  // member's folders that have no entry yet get one first.
  void BeginMember(const std::string& utf8Name);
  TStream& Member();
  // The current member's CRC-32, where it was taken elsewhere: its bytes are not summed again.
  void KnownChecksum(std::uint32_t crc);
  void EndMember();
  // The central directory and the end records. Every write raises an Io EFailure when out takes fewer bytes than given.
  void Finish();

 private:
  class TMemberStream;
  struct TEntry {
    std::string Name;
    std::uint32_t Crc = 0;
    std::uint64_t Size = 0;
    std::uint64_t Offset = 0;
    bool Folder = false;
  };
  void AddFolder(const std::string& utf8Name);
  void Put(const std::vector<std::uint8_t>& bytes);

  TStream& out_;
  std::uint16_t time_, date_;
  std::uint64_t written_ = 0;
  std::vector<TEntry> entries_;
  std::set<std::string> folders_;
  std::unique_ptr<TMemberStream> member_;
};

}  // namespace sdf::web
