/*
 * Writes a stored zip straight to an output stream and keeps a list of what went out, from which
 * the central directory is built at the end. The calls go BeginMember, writes through Member,
 * EndMember, one member at a time, and Finish last. The running count of written bytes gives the
 * headers' offsets, so whatever goes to the stream must be counted, whether by Put or by the
 * member stream. Offsets count from this writer's first byte, which is taken as the archive's
 * start.
 */
#include "web/glue/zip_writer.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "package/failure.h"

namespace sdf::web {
namespace {

constexpr std::uint16_t kVersion = 45;                // 4.5: zip64
constexpr std::uint16_t kMadeBy = (3 << 8) | kVersion;  // 3: Unix, whose modes follow
constexpr std::uint16_t kUtf8 = 0x0800;
constexpr std::uint16_t kDescriptor = 0x0008;
constexpr std::uint32_t kFileMode = 0100644u << 16;
constexpr std::uint32_t kFolderMode = (040755u << 16) | 0x10;  // and the MS-DOS folder bit
// The value itself already counts as too large, since a 32-bit field full of ones sends the reader
// to the zip64 data.
constexpr std::uint64_t kNeeds64 = 0xFFFFFFFFu;

// Collects a record's fields in chained calls, lowest byte first as zip wants them: U16(0x0102)
// adds 02 01. Bits above a field's width are dropped, which is why offsets go through Clamp32
// first.
class TBytes {
 public:
  TBytes& U8(std::uint32_t v) { return Le(v, 1); }
  TBytes& U16(std::uint32_t v) { return Le(v, 2); }
  TBytes& U32(std::uint64_t v) { return Le(v, 4); }
  TBytes& U64(std::uint64_t v) { return Le(v, 8); }
  TBytes& Text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  TBytes& Append(const TBytes& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  TBytes& Le(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<std::uint8_t> bytes_;
};

std::uint32_t Clamp32(std::uint64_t v) {
  return v >= kNeeds64 ? static_cast<std::uint32_t>(kNeeds64) : static_cast<std::uint32_t>(v);
}

// The Info-ZIP Unicode Path field: version 1, the checksum of the header's name, the name.
TBytes UnicodePath(const std::string& name) {
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
  TBytes field;
  // The length counts what follows it: one version byte, four of checksum and the name, so 8 for a
  // name of three bytes.
  field.U16(0x7075).U16(5 + name.size()).U8(1).U32(crc).Text(name);
  return field;
}

}  // namespace

// Counts and checksums a member's bytes on their way to the archive.
class TZipWriter::TMemberStream : public TStream {
 public:
  explicit TMemberStream(TZipWriter& zip) : zip_(zip) {}
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    // Checksum and size cover what out really took, and a short count goes back to the caller.
    // written_ must grow here too, or the offsets of later headers would be wrong.
    const std::int32_t put = zip_.out_.WriteBlock(buffer, count);
    if (Summed) {
      Crc = static_cast<std::uint32_t>(crc32(Crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(put)));
    }
    Size += static_cast<std::uint64_t>(put);
    zip_.written_ += static_cast<std::uint64_t>(put);
    return put;
  }
  std::int32_t SeekTo(std::int32_t offset, std::uint16_t origin) override {
    // Answers just the question of the current position; the archive only goes forward, so a real
    // move fails.
    return origin == 1 && offset == 0 ? static_cast<std::int32_t>(Size) : -1;
  }
  std::uint32_t Crc = 0;
  bool Summed = true;
  std::uint64_t Size = 0;

 private:
  TZipWriter& zip_;
};

TZipWriter::TZipWriter(TStream& out, std::uint16_t dosTime, std::uint16_t dosDate)
    : out_(out), time_(dosTime), date_(dosDate) {}

TZipWriter::~TZipWriter() = default;

void TZipWriter::Put(const std::vector<std::uint8_t>& bytes) {
  const auto count = static_cast<std::int32_t>(bytes.size());
  if (out_.WriteBlock(bytes.data(), count) != count) {
    throw EFailure(FailureKind::Io, "the archive took fewer bytes than given");
  }
  written_ += bytes.size();
}

void TZipWriter::AddFolder(const std::string& utf8Name) {
  // Recorded before the header is put, while written_ is still that header's offset. Checksum and
  // sizes are zero and known now, so no descriptor follows.
  entries_.push_back(TEntry{utf8Name, 0, 0, written_, true});
  const TBytes extra = UnicodePath(utf8Name);
  TBytes header;
  header.U32(0x04034b50).U16(kVersion).U16(kUtf8).U16(0).U16(time_).U16(date_)
      .U32(0).U32(0).U32(0).U16(utf8Name.size()).U16(extra.Bytes().size()).Text(utf8Name)
      .Append(extra);
  Put(header.Bytes());
}

void TZipWriter::BeginMember(const std::string& utf8Name) {
  // "a/b/c.txt" yields "a/" and then "a/b/"; folders_ keeps a second file there from adding them
  // again.
  for (auto slash = utf8Name.find('/'); slash != std::string::npos;
       slash = utf8Name.find('/', slash + 1)) {
    const std::string folder = utf8Name.substr(0, slash + 1);
    if (folders_.insert(folder).second) AddFolder(folder);
  }
  // Comes after the folders, so that the offset is this header's own and EndMember finds the
  // member at the end of the list.
  entries_.push_back(TEntry{utf8Name, 0, 0, written_});
  const TBytes extra = UnicodePath(utf8Name);
  TBytes header;
  // The checksum and sizes follow the data, in the descriptor.
  header.U32(0x04034b50).U16(kVersion).U16(kUtf8 | kDescriptor).U16(0).U16(time_).U16(date_)
      .U32(0).U32(0).U32(0).U16(utf8Name.size()).U16(extra.Bytes().size()).Text(utf8Name)
      .Append(extra);
  Put(header.Bytes());
  member_ = std::make_unique<TMemberStream>(*this);
}

// Valid between BeginMember and EndMember, which destroys the stream.
TStream& TZipWriter::Member() { return *member_; }

// Belongs between BeginMember and EndMember. The bytes must still be written through Member, as
// the size is counted from them.
void TZipWriter::KnownChecksum(std::uint32_t crc) {
  member_->Crc = crc;
  member_->Summed = false;
}

void TZipWriter::EndMember() {
  TEntry& entry = entries_.back();
  entry.Crc = member_->Crc;
  entry.Size = member_->Size;
  member_.reset();
  TBytes descriptor;
  // Stored data is as long packed as unpacked, hence the same size twice.
  descriptor.U32(0x08074b50).U32(entry.Crc).U32(entry.Size).U32(entry.Size);
  Put(descriptor.Bytes());
}

void TZipWriter::Finish() {
  const std::uint64_t directoryStart = written_;
  for (const TEntry& e : entries_) {
    // The zip64 field holds the offset alone, in 8 bytes, because the sizes fit their own fields.
    // An offset of 5000000000 stands there in full, and as 4294967295 in the record.
    const bool far = e.Offset >= kNeeds64;
    TBytes extra;
    if (far) extra.U16(0x0001).U16(8).U64(e.Offset);
    extra.Append(UnicodePath(e.Name));
    // Repeats the flags of the local header, where a folder has no descriptor.
    const std::uint16_t flags = e.Folder ? kUtf8 : kUtf8 | kDescriptor;
    TBytes record;
    record.U32(0x02014b50).U16(kMadeBy).U16(kVersion).U16(flags).U16(0).U16(time_).U16(date_)
        .U32(e.Crc).U32(e.Size).U32(e.Size).U16(e.Name.size()).U16(extra.Bytes().size())
        .U16(0).U16(0).U16(0).U32(e.Folder ? kFolderMode : kFileMode).U32(Clamp32(e.Offset))
        .Text(e.Name).Append(extra);
    Put(record.Bytes());
  }
  // Taken before the end records go out, so it is also the place where the zip64 end record
  // begins, which its locator gives.
  const std::uint64_t directoryEnd = written_;
  const std::uint64_t directorySize = directoryEnd - directoryStart;
  const std::uint64_t count = entries_.size();
  if (directoryEnd >= kNeeds64 || count >= 0xFFFF) {
    TBytes zip64;
    // 44 is what follows the length field in this record: 2 + 2 + 4 + 4 bytes and four numbers of
    // 8.
    zip64.U32(0x06064b50).U64(44).U16(kVersion).U16(kVersion).U32(0).U32(0)
        .U64(count).U64(count).U64(directorySize).U64(directoryStart);
    zip64.U32(0x07064b50).U32(0).U64(directoryEnd).U32(1);
    Put(zip64.Bytes());
  }
  // With 70000 entries this is 65535, and the true count stands in the zip64 record.
  const std::uint32_t shortCount = count >= 0xFFFF ? 0xFFFF : static_cast<std::uint32_t>(count);
  TBytes end;
  end.U32(0x06054b50).U16(0).U16(0).U16(shortCount).U16(shortCount)
      .U32(Clamp32(directorySize)).U32(Clamp32(directoryStart)).U16(0);
  Put(end.Bytes());
}

}  // namespace sdf::web
