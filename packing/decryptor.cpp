/*
 * Settles which program image a package will start with, and returns its bytes. A named file wins,
 * then the embedded image, then the first regular file among the computed places. Images read from
 * disk go through the same check of size, headers and version information before they are
 * returned, and failures surface as EPackError.
 */
#include "packing/decryptor.h"

#include <cstdint>
#include <climits>
#include <fstream>
#include <sstream>

#include "os/folder_listing.h"
#include "package/no_package.h"
#include "package/pe_image.h"
#include "streams/stream.h"
#include "packing/pack_error.h"
#include "packing/platform.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

// shown: the path as the user knows it, which the opened one (in the long form) may not be.
std::string ReadProgram(const fs::path& path, const std::string& shown) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EPackError("cannot read the decryptor " + shown);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

void CheckDecryptor(const std::string& bytes, const std::string& what) {
  // The stream takes its length as a 32-bit signed count, so this test must come before the cast
  // below; a larger size would not survive it.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw EPackError(what + " is too large to be the SDF decryptor");
  }
  TMemoryStream file;
  file.WriteBlock(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  const auto headers = ReadPeHeaders(file);
  if (!headers) throw EPackError(what + " is not a Windows program");
  if (headers->Machine != PeMachineAmd64 || headers->Magic != PeMagic64) {
    throw EPackError(what + " is not a 64-bit (x86-64) Windows program");
  }
  // The version information is located through the headers, so this step relies on both tests
  // above having passed.
  const auto version = ReadPeVersionInfo(file, *headers);
  if (!version || !NamesTheDecryptor(*version)) {
    throw EPackError(what + " is a Windows program but not the SDF decryptor (no SDF decryptor "
                     "version information)");
  }
}

std::vector<fs::path> DecryptorPlaces(const fs::path& programFile) {
  std::vector<fs::path> places;
  if (programFile.empty()) return places;
  const fs::path folder = programFile.parent_path();
  // Steps up from the program's folder: /usr/local/bin/sdfpack gives
  // /usr/local/share/sdf/sdfdecrypt.exe.
  places.push_back((folder.parent_path() / "share" / "sdf" / "sdfdecrypt.exe").lexically_normal());
  // The build names its tree's decryptor; a program elsewhere (installed) does not use it.
  const std::string buildFolder = SDF_BUILD_TOOL_DIR, buildDecryptor = SDF_BUILD_DECRYPTOR;
  std::error_code error;
  // With an error code passed, equivalent returns false instead of throwing, so a build folder
  // that no longer exists just leaves this place out.
  if (!buildDecryptor.empty() && fs::equivalent(folder, fs::u8path(buildFolder), error)) {
    places.push_back(fs::u8path(buildDecryptor));
  }
  return places;
}

std::string LoadDecryptor(const std::string& given) {
  if (!given.empty()) {
    const std::string image = ReadProgram(os::StreamPath(given), given);
    CheckDecryptor(image, given);
    return image;
  }
  if (std::optional<std::string> embedded = EmbeddedDecryptor()) return *embedded;
  const std::vector<fs::path> places = DecryptorPlaces(OwnProgramFile());
  std::string looked;
  for (const fs::path& place : places) {
    std::error_code error;
    // A place that is missing or cannot be examined is only noted for the final message. The first
    // regular file decides: if it fails the check, the error ends the search and later places are
    // not tried.
    if (fs::is_regular_file(place, error)) {
      const std::string image = ReadProgram(place, place.u8string());
      CheckDecryptor(image, place.u8string());
      return image;
    }
    looked += (looked.empty() ? "" : ", ") + place.u8string();
  }
  throw EPackError("no decryptor found" + (looked.empty() ? "" : " (looked at " + looked + ")") +
                   "; --decryptor FILE names one");
}

}  // namespace sdf::tools
