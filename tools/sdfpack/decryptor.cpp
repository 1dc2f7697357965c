/*
 * Finds the decryptor program to be packed and checks that it is one. LoadDecryptor takes the file
 * named by the caller, else the embedded program, else the first regular file among
 * DecryptorPlaces. CheckDecryptor walks the PE headers down to the version resource and looks
 * there for the text "SDF decryptor". The reads of header fields go through TImage, so an offset
 * pointing outside the file ends in EPackError instead of a read past the end.
 */
#include "tools/sdfpack/decryptor.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "tools/sdfpack/pack_error.h"
#include "tools/sdfpack/platform.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

// Bounds-checked little-endian reads of a program image; anything out of range is no program.
class TImage {
 public:
  // Keeps references only: both strings must outlive the TImage, so do not pass temporaries.
  TImage(const std::string& bytes, const std::string& what) : bytes_(bytes), what_(what) {}

  std::uint32_t U16(std::uint64_t at) const { return Byte(at) | Byte(at + 1) << 8; }
  std::uint32_t U32(std::uint64_t at) const { return U16(at) | U16(at + 2) << 16; }
  bool Has(std::uint64_t at, std::uint64_t count) const {
    // Compares by subtraction, since at + count could wrap around. The first test keeps the
    // subtraction from going below zero.
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  [[noreturn]] void Refuse(const std::string& why) const { throw EPackError(what_ + " " + why); }

 private:
  std::uint32_t Byte(std::uint64_t at) const {
    if (at >= bytes_.size()) Refuse("is not a Windows program (cut short)");
    return static_cast<unsigned char>(bytes_[at]);
  }
  const std::string& bytes_;
  const std::string& what_;
};

constexpr std::uint32_t kMachineAmd64 = 0x8664;
constexpr std::uint32_t kOptionalMagic64 = 0x20B;
constexpr std::uint32_t kResourceVersion = 16;

// The file offset of a relative virtual address, through the section table.
std::uint64_t FileOffsetOf(const TImage& image, std::uint64_t sections, std::uint32_t count,
                           std::uint32_t rva) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t s = sections + 40ull * i;
    const std::uint32_t address = image.U32(s + 12), rawSize = image.U32(s + 16);
    // Bounded by the raw size, because memory beyond it has no bytes in the file. With address
    // 0x1000, raw size 0x200 and raw data at 0x400, rva 0x1010 gives 0x410. The subtraction runs
    // only once rva >= address holds.
    if (rva >= address && rva - address < rawSize) return image.U32(s + 20) + (rva - address);
  }
  image.Refuse("is not the SDF decryptor (its resources lie in no section)");
}

// The first entry of a resource directory with the given id (any id when id is 0); its
// offset field, or 0 when there is none.
std::uint32_t DirectoryEntry(const TImage& image, std::uint64_t dir, std::uint32_t id) {
  const std::uint32_t named = image.U16(dir + 12), ids = image.U16(dir + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::uint64_t entry = dir + 16 + 8ull * i;
    // Named entries come before those with numeric ids, so an id is compared only from index named
    // on; a named entry's first field is no id.
    if (id == 0 || (i >= named && image.U32(entry) == id)) return image.U32(entry + 4);
  }
  return 0;
}

// The bytes of the program's version information, or empty when it has none.
std::string VersionResource(const std::string& bytes, const TImage& image) {
  const std::uint32_t pe = image.U32(0x3C);
  const std::uint32_t sectionCount = image.U16(pe + 6);
  const std::uint64_t optional = pe + 24;
  const std::uint64_t sections = optional + image.U16(pe + 20);
  if (image.U32(optional + 108) <= 2) return {};  // no resource directory slot
  // The data directories start at 112 in the 64-bit optional header, 8 bytes each; the resource
  // directory has index 2, hence the test for more than two slots above.
  const std::uint32_t resourceRva = image.U32(optional + 112 + 2 * 8);
  if (resourceRva == 0) return {};
  const std::uint64_t root = FileOffsetOf(image, sections, sectionCount, resourceRva);
  std::uint64_t dir = root;
  // The levels are type, name and language: the type must be the version resource, for the other
  // two the first entry will do. The high bit of an offset marks a further directory, and the
  // remaining bits count from root, not from the current directory.
  for (std::uint32_t id : {kResourceVersion, 0u, 0u}) {
    const std::uint32_t offset = DirectoryEntry(image, dir, id);
    if (offset == 0) return {};
    const bool subdirectory = (offset & 0x80000000u) != 0;
    dir = root + (offset & 0x7FFFFFFFu);
    if (!subdirectory) {
      // A leaf gives its data as a relative virtual address, unlike the directory offsets, so it
      // goes through the section table again.
      const std::uint64_t at = FileOffsetOf(image, sections, sectionCount, image.U32(dir));
      const std::uint32_t size = image.U32(dir + 4);
      if (!image.Has(at, size)) return {};
      return bytes.substr(at, size);
    }
  }
  return {};
}

// Version information holds its text as UTF-16LE. Adding a zero byte to each character is right
// for ASCII only.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += {c, '\0'};
  return out;
}

std::string ReadProgram(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EPackError("cannot read the decryptor " + path.u8string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

void CheckDecryptor(const std::string& bytes, const std::string& what) {
  const TImage image(bytes, what);
  if (bytes.compare(0, 2, "MZ") != 0) image.Refuse("is not a Windows program");
  const std::uint32_t pe = image.U32(0x3C);
  // Has comes first because compare throws std::out_of_range for a start beyond the end. The
  // explicit length 4 keeps the two zero bytes in the signature.
  if (!image.Has(pe, 4) || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    image.Refuse("is not a Windows program");
  }
  if (image.U16(pe + 4) != kMachineAmd64 || image.U16(pe + 24) != kOptionalMagic64) {
    image.Refuse("is not a 64-bit (x86-64) Windows program");
  }
  if (VersionResource(bytes, image).find(Utf16Le("SDF decryptor")) == std::string::npos) {
    image.Refuse("is a Windows program but not the SDF decryptor (no SDF decryptor version "
                 "information)");
  }
}

std::vector<fs::path> DecryptorPlaces(const fs::path& programFile) {
  std::vector<fs::path> places;
  if (programFile.empty()) return places;
  const fs::path folder = programFile.parent_path();
  // For /usr/bin/sdfpack this is /usr/share/sdf/sdfdecrypt.exe.
  places.push_back((folder.parent_path() / "share" / "sdf" / "sdfdecrypt.exe").lexically_normal());
  // The build names its tree's decryptor; a program elsewhere (installed) does not use it.
  const std::string buildFolder = SDF_BUILD_TOOL_DIR, buildDecryptor = SDF_BUILD_DECRYPTOR;
  std::error_code error;
  // With the error argument a folder that does not exist counts as no match instead of throwing.
  if (!buildDecryptor.empty() && fs::equivalent(folder, fs::u8path(buildFolder), error)) {
    places.push_back(fs::u8path(buildDecryptor));
  }
  return places;
}

std::string LoadDecryptor(const std::string& given) {
  if (!given.empty()) {
    const std::string image = ReadProgram(fs::u8path(given));
    CheckDecryptor(image, given);
    return image;
  }
  if (std::optional<std::string> embedded = EmbeddedDecryptor()) return *embedded;
  const std::vector<fs::path> places = DecryptorPlaces(OwnProgramFile());
  std::string looked;
  for (const fs::path& place : places) {
    std::error_code error;
    // The first regular file settles the search: if it fails the check, the error goes to the
    // caller and later places are not tried.
    if (fs::is_regular_file(place, error)) {
      const std::string image = ReadProgram(place);
      CheckDecryptor(image, place.u8string());
      return image;
    }
    looked += (looked.empty() ? "" : ", ") + place.u8string();
  }
  throw EPackError("no decryptor found" + (looked.empty() ? "" : " (looked at " + looked + ")") +
                   "; --decryptor FILE names one");
}

}  // namespace sdf::tools
