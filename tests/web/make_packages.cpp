// Writes the packages of the browser tests that sdfpack cannot make: hostile names and damaged
// contents, each beside a sound entry. Usage: sdf_web_fixtures FOLDER (password "secret").
#include <cstdio>
#include <string>

#include "package/trailer.h"
#include "package/writer.h"
#include "tests/support/deep_names.h"
#include "tests/support/package_builder.h"

namespace {

using sdf::test::BuilderEntry;
using sdf::test::PackageBuilder;
using sdf::test::PackageLayout;

std::string Text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of a compressible text\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sdf_web_fixtures FOLDER\n");
    return 1;
  }
  const std::string folder = argv[1];
  const std::string sound = "C:\\ok\\sound.txt";

  // An escaping name and a device name among sound entries: refused one by one.
  PackageBuilder hostile;
  hostile.Design.Language = 1;
  hostile.Add({"C:\\..\\escaped.txt", "must never be written", false, false, {}});
  hostile.Add({sound, Text(10), true, false, {}});
  hostile.Add({"C:\\ok\\NUL.txt", "a device", false, false, {}});
  // A file where the sound entry needs its folder: left out of the zip.
  hostile.Add({"C:\\OK", "a file named like a folder", false, false, {}});
  hostile.WriteTo(folder + "/hostile.sdf");

  // Names that differ in the case of letters beyond ASCII (Windows-1252 bytes), which Windows
  // takes for one: the later of two files wins, a file named like a folder is left out.
  PackageBuilder folded;
  folded.Design.Language = 1;
  folded.Add({"C:\\\xDC" "ber\\\xC4" "rger.txt", "first", false, false, {}});
  folded.Add({"C:\\\x8C" "uvre", "a file named like a folder", false, false, {}});
  folded.Add({"C:\\\xFC" "ber\\\xE4" "rger.txt", "second", false, false, {}});
  folded.Add({"C:\\\x9C" "uvre\\x.txt", "below", false, false, {}});
  folded.WriteTo(folder + "/folded.sdf");

  // 100,000 small entries in 1,000 folders: the list must show them all, and soon.
  PackageBuilder many;
  many.Design.Language = 1;
  for (int i = 0; i < 100000; ++i) {
    const std::string number = std::to_string(i);
    many.Add({"C:\\folder " + std::to_string(i / 100) + "\\file " + number + ".txt", number, false, false, {}});
  }
  many.WriteTo(folder + "/many.sdf");

  // Names thousands of folders deep, each under a folder of its own: opened in memory linear
  // in their length; those longer than any Windows path are refused one by one.
  PackageBuilder deep;
  deep.Design.Language = 1;
  sdf::test::AddDeepNames(deep, 200, 2000);
  sdf::test::AddDeepNames(deep, 100, 16400);
  deep.Add({sound, Text(10), true, false, {}});
  deep.WriteTo(folder + "/deep.sdf");

  // A picture block that inflates beyond the readers' bound: left out, the rest opens.
  PackageBuilder bomb;
  bomb.Design.Language = 1;
  bomb.Picture = "BM" + std::string(sdf::MaxBlockInflated + 1024, '\0');
  bomb.Add({sound, Text(10), true, false, {}});
  bomb.WriteTo(folder + "/bomb.sdf");

  // zlib data cut in half: the entry comes out short.
  const std::string contents = Text(4000);
  const std::string zlib = sdf::ZlibCompress(contents);
  PackageBuilder cut;
  cut.Design.Language = 1;
  cut.Add({sound, Text(10), true, false, {}});
  cut.Add({"C:\\ok\\cut.txt", contents, true, false, zlib.substr(0, zlib.size() / 2)});
  cut.WriteTo(folder + "/cut.sdf");

  // A zlib stream that gives more than the entry's size, one that ends before it (both
  // damaged), and one followed by bytes that belong to no stream (sound: readers stop at the
  // stream's end).
  const struct {
    const char* File;
    std::string Contents, Data;
  } sized[] = {
      {"long.sdf", contents, sdf::ZlibCompress(contents + "and more")},
      {"short.sdf", contents + "and more", zlib},
      {"trailing.sdf", contents, zlib + "bytes after the stream"},
  };
  for (const auto& s : sized) {
    PackageBuilder package;
    package.Design.Language = 1;
    package.Add({sound, Text(10), true, false, {}});
    package.Add({"C:\\ok\\sized.txt", s.Contents, true, false, s.Data});
    package.WriteTo(folder + "/" + s.File);
  }

  // Four zero bytes inside the encrypted contents of a packed entry: only the zlib checksum
  // tells this one from a sound entry.
  PackageBuilder zeroed;
  zeroed.Design.Language = 1;
  zeroed.Add({sound, Text(10), true, false, {}});
  zeroed.Add({"C:\\ok\\zeroed.txt", contents, true, false, {}});
  PackageLayout layout;
  std::string file = zeroed.Build(&layout);
  const auto& entry = layout.Entries[1];
  file.replace(static_cast<std::size_t>(entry.ContentsAt + entry.Header.PackedSize / 2), 4,
               std::string(4, '\0'));
  std::FILE* out = std::fopen((folder + "/zeroed.sdf").c_str(), "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out)) {
    std::fprintf(stderr, "cannot write %s/zeroed.sdf\n", folder.c_str());
    return 1;
  }
  return 0;
}
