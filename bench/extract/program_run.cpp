// The program's own run without a window: the trailer read in the window's order, the
// password checked, and ExtractAll through the temporary files, on the real POSIX backend.
#include <cstdio>
#include <optional>
#include <string>

#include "extract/extraction.h"
#include "extract/paths.h"
#include "os/file.h"
#include "package/trailer.h"
#include "streams/stream.h"

namespace bench {
namespace {

// The bench's paths are ASCII: a program path only needs backslashes.
std::string ProgramPath(const std::string& path) { return sdf::BackslashSeparators(path); }

}  // namespace

int RunProgramRun(const std::string& package, const std::string& dest,
                  const std::string& password) {
  sdf::TFileStream stream(ProgramPath(package), os::AccessRead | os::ShareDenyNone);
  sdf::TTrailerReader trailer(stream);
  sdf::SdfDesign design = sdf::InitialDesign();
  std::string text;
  if (!trailer.CheckMagic() || !trailer.ReadDesign(design)) {
    std::fprintf(stderr, "%s: no package\n", package.c_str());
    return 1;
  }
  trailer.ReadPicture();
  trailer.ReadRichText();
  trailer.ReadLinkUrl(text);
  trailer.ReadLinkCaption(text);
  trailer.ReadNotice();
  const std::optional<sdf::TUnlockedPackage> unlocked = trailer.Unlock(password);
  if (!unlocked) {
    std::fprintf(stderr, "wrong password\n");
    return 2;
  }
  // The window's handlers cost next to nothing per call; an observer that does nothing
  // measures the engine.
  sdf::ExtractionObserver quiet;
  sdf::ExtractionOptions options;
  options.UseTempFiles = true;
  sdf::ExtractAll(stream, *unlocked, ProgramPath(dest), quiet, options);
  return 0;
}

}  // namespace bench
