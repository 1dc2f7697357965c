// sdfx extract: every entry, or the named ones, written under a destination by the program's own engine, streamed
// from the package without temporary files, with the program's refusal of unsafe names.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "extract/extraction.h"
#include "extract/parallel_extraction.h"
#include "extract/paths.h"
#include "os/download_mark.h"
#include "os/system.h"
#include "package/body.h"
#include "tools/common/progress_line.h"
#include "tools/common/terminal.h"
#include "os/text_1252.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/entry_names.h"
#include "tools/sdfx/package_file.h"
#include "tools/sdfx/progress_bar.h"
#include "tools/sdfx/space_check.h"

namespace sdf::tools {

namespace {

// Small entries are written by this many threads; past four the disk, not the processor,
// sets the pace.
int DefaultThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Stored bytes and files the workers may hold at once: memory stays flat.
constexpr std::int64_t kWorkerBytes = 32 * 1024 * 1024;
constexpr int kWorkerFiles = 64;

int ThreadsOf(const TCommandArgs& args) {
  if (!args.Has("--threads")) return DefaultThreads();
  const std::string& count = args.Options.at("--threads");
  const bool digits = !count.empty() && count.size() <= 3 &&
                      count.find_first_not_of("0123456789") == std::string::npos;
  const int threads = digits ? std::stoi(count) : 0;
  if (threads < 1 || threads > 64) {
    throw EFailure(FailureKind::Usage, "--threads takes 1 to 64, not " + count);
  }
  return threads;
}

// The engine takes program paths: Windows-1252 with backslashes.
std::string ProgramPathOf(const std::string& utf8Path) {
  std::string path;
  if (!os::Windows1252FromUtf8(utf8Path, path)) {
    throw EFailure(FailureKind::Usage, utf8Path + ": the name does not fit Windows-1252");
  }
  return BackslashSeparators(path);
}

// The package's download mark, passed on to what is extracted from it as the program would.
// A name the platform layer cannot spell is one it cannot have read a mark from either.
std::string DownloadMarkOf(const std::string& utf8Path) {
  std::string path;
  if (!os::Windows1252FromUtf8(utf8Path, path)) return {};
  return os::SystemDownloadMarks().Read(path);
}

// The engine's Windows spelling of an output path, as the user's system spells it.
std::string ShownOutputPath(const std::string& programPath) {
  std::string path = os::Utf8FromWindows1252(programPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Each refused entry with its reason, on one line; a stored name is shown as stored.
std::string SkippedList(const std::vector<SkippedEntry>& skipped) {
  std::string list = std::to_string(skipped.size()) +
                     (skipped.size() == 1 ? " entry" : " entries") + " skipped, nothing of " +
                     (skipped.size() == 1 ? "it" : "them") + " written: ";
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    if (i > 0) list += "; ";
    list += os::Utf8FromWindows1252(skipped[i].Name) + " (" + ShownOutputPath(skipped[i].Reason) +
            ")";
  }
  return list;
}

}  // namespace

int ExtractCommand(const TCommandArgs& args, std::ostream& out) {
  if (!args.Has("--output")) throw EFailure(FailureKind::Usage, "no destination: -o DIR");
  const std::string destination = args.Options.at("--output");
  const int threads = ThreadsOf(args);
  TPackageFile package(args.File);
  const AesKey256 key = package.UnlockWith(args.PasswordFile);
  TEntrySelection selection(args.Operands);
  if (!selection.SelectsAll()) {
    // Every name must name an entry before anything is written, as with unzip.
    package.ForEachEntry(key, [&](const TBodyEntry&, const std::string& name) { selection.Selects(name); });
    const std::vector<std::string> unmatched = selection.Unmatched();
    if (!unmatched.empty()) throw EFailure(FailureKind::Usage, "no entry named " + unmatched.front());
  }
  const std::string dest = ProgramPathOf(destination);
  if (!args.Has("--no-space-check")) CheckFreeSpace(StatedBytes(package), dest, destination);
  if (!os::CreateFolders(dest)) throw EFailure(FailureKind::Io, "cannot create " + destination);

  const std::int32_t bodySize = TBodyReader(*package.Stream, package.BodySizePosition).BodySize();
  TExtractProgress progress(IsTerminal(stderr) ? stderr : nullptr, bodySize);
  ExtractionOptions options;
  options.UseTempFiles = false;
  options.Overwrite = args.Has("--overwrite");
  options.DownloadMark = DownloadMarkOf(args.File);
  if (!selection.SelectsAll()) {
    options.Select = [&selection](const std::string& name) { return selection.Selects(name); };
  }
  ExtractionResult result;
  try {
    if (threads > 1) {
      TOrderedJobs workers(threads, kWorkerBytes, kWorkerFiles);
      result = ExtractAllWithWorkers(*package.Stream, package.Trailer->NoticeTail(), key, dest,
                                     progress, options, workers);
    } else {
      result = ExtractAll(*package.Stream, package.Trailer->NoticeTail(), key, dest, progress,
                          options);
    }
  } catch (const EFailure& e) {
    progress.Abandon();
    std::string message = os::Utf8FromWindows1252(e.what());
    // Output paths are the engine's Windows spelling; a stored name is shown as stored.
    if (e.Kind() != FailureKind::Unsafe) {
      std::replace(message.begin(), message.end(), '\\', '/');
    }
    if (e.Kind() == FailureKind::Exists) message += " (--overwrite replaces it)";
    throw EFailure(e.Kind(), message, e.SystemCode());
  } catch (...) {
    progress.Abandon();
    throw;
  }
  progress.Finish();
  out << progress.Files() << Plural(progress.Files(), " file", " files") << " extracted into "
      << destination << "\n";
  if (!result.Skipped.empty()) throw EFailure(FailureKind::Unsafe, SkippedList(result.Skipped));
  return ExitOk;
}

}  // namespace sdf::tools
