// sdfx extract: every entry, or the named ones, written under a destination by the program's
// own engine, streamed from the package without temporary files, with the program's refusal of
// unsafe names. Every output path is decided first (output_plan.h); each file stands under its
// name only once it is complete (staged_output.h); a damaged entry costs only itself, and a
// signal stops the run at the next block.
#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/interrupt.h"
#include "common/progress_line.h"
#include "common/terminal.h"
#include "common/user_path.h"
#include "extract/extraction.h"
#include "os/download_mark.h"
#include "os/error.h"
#include "os/native_path.h"
#include "os/system.h"
#include "os/text_1252.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/entry_names.h"
#include "tools/sdfx/output_plan.h"
#include "tools/sdfx/package_file.h"
#include "tools/sdfx/parallel/parallel_extraction.h"
#include "tools/sdfx/progress_bar.h"
#include "tools/sdfx/space_check.h"
#include "tools/sdfx/staged_output.h"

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

ExistingFiles ExistingFilesOf(const TCommandArgs& args) {
  if (args.Has("--overwrite") && args.Has("--skip-existing")) {
    throw EFailure(FailureKind::Usage, "--overwrite and --skip-existing exclude each other");
  }
  if (args.Has("--overwrite")) return ExistingFiles::Replace;
  return args.Has("--skip-existing") ? ExistingFiles::Keep : ExistingFiles::Refuse;
}

// The package's download mark, passed on to what is extracted from it as the program would.
std::string DownloadMarkOf(const std::string& userPath) {
  return os::SystemDownloadMarks().Read(ProgramPathOf(userPath));
}

// Each refused entry with its reason, on one line; a stored name is shown as stored.
std::string EntryList(const std::vector<SkippedEntry>& skipped, const std::string& what) {
  std::string list = std::to_string(skipped.size()) +
                     (skipped.size() == 1 ? " entry " : " entries ") + what + ", nothing of " +
                     (skipped.size() == 1 ? "it" : "them") + " written: ";
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    if (i > 0) list += "; ";
    list += os::Utf8FromWindows1252(skipped[i].Name) + " (" + os::NativeText(skipped[i].Reason) +
            ")";
  }
  return list;
}

// A failure as the user reads it: output paths as the system spells them, a stored name (in
// an Unsafe failure) as stored; an interruption says how far the run came.
EFailure ForUser(const EFailure& e, std::int64_t filesDone) {
  if (e.Kind() == FailureKind::Interrupted) {
    return EFailure(e.Kind(),
                    "extraction interrupted by " + SignalName(e.SystemCode()) + ": " +
                        std::to_string(filesDone) + Plural(filesDone, " file", " files") +
                        " complete, " +
                        os::NativeText(e.what()) + " not extracted",
                    e.SystemCode());
  }
  std::string message = e.Kind() == FailureKind::Unsafe ? os::Utf8FromWindows1252(e.what())
                                                        : os::NativeText(e.what());
  if (e.Kind() == FailureKind::Exists && message.find("--overwrite") == std::string::npos) {
    message += " (--overwrite replaces it)";
  }
  return EFailure(e.Kind(), message, e.SystemCode());
}

}  // namespace

int ExtractCommand(const TCommandArgs& args, std::ostream& out) {
  // As unzip, tar and 7z do: the current folder unless -o names another. The check of
  // existing files below keeps what stands there.
  const std::string destination = args.Has("--output") ? args.Options.at("--output") : ".";
  const int threads = ThreadsOf(args);
  TPackageFile package(args.File);
  const TUnlockedPackage unlocked = package.UnlockWith(args.PasswordFile);
  TEntrySelection selection(args.Operands);
  // The one walk of the headers, which decrypts the names: the plan decides on them, and the
  // run writes them, reading only contents.
  TPackageFile::TWalk walk = package.Walk(unlocked.Key);
  std::vector<TPlannedEntry> chosen;
  for (const TWalkedEntry& entry : walk.Entries) {
    if (selection.Selects(entry.Name)) {
      chosen.push_back({entry.Name, std::max<std::int64_t>(0, entry.Header.UnpackedSize)});
    }
  }
  // Every name must name an entry before anything is written, as with unzip.
  const std::vector<std::string> unmatched = selection.Unmatched();
  if (!unmatched.empty()) throw EFailure(FailureKind::Usage, "no entry named " + unmatched.front());
  const std::string dest = ProgramPathOf(destination);
  TOutputPlan plan;
  try {
    plan = PlanOutput(chosen, dest, ExistingFilesOf(args));
  } catch (const EFailure& e) {
    throw ForUser(e, 0);
  }
  if (!args.Has("--no-space-check")) CheckFreeSpace(plan.Bytes, dest, destination);
  if (!os::CreateFolders(dest)) {
    const auto code = os::LastErrorCode();
    throw EFailure(FailureKind::Io, "cannot create " + destination + ": " + os::ErrorText(code), code);
  }
  TStagedOutputFiles files(dest);

  TExtractProgress progress(IsTerminal(stderr) ? stderr : nullptr, walk.Body.BodySize());
  ExtractionOptions options;
  options.UseTempFiles = false;
  options.Overwrite = args.Has("--overwrite");
  options.DownloadMark = DownloadMarkOf(args.File);
  if (!selection.SelectsAll() || !plan.Kept.empty()) {
    options.Select = [&](const std::string& name) {
      return selection.Selects(name) && plan.Kept.count(name) == 0;
    };
  }
  options.Output = &files;
  options.GoOnAfterDamage = true;
  ExtractionResult result;
  CatchInterrupts();
  try {
    std::optional<TOrderedJobs> workers;
    if (threads > 1) workers.emplace(threads, kWorkerBytes, kWorkerFiles);
    result = ExtractAllWithWorkers(*package.Stream, walk.Body, walk.Entries, unlocked.Key, dest,
                                   progress, options, workers ? &*workers : nullptr);
  } catch (const EFailure& e) {
    progress.Abandon();
    throw ForUser(e, progress.Files());
  } catch (...) {
    progress.Abandon();
    throw;
  }
  progress.Finish();
  out << progress.Files() << Plural(progress.Files(), " file", " files") << " extracted into "
      << destination << "\n";
  if (!plan.Kept.empty()) {
    out << plan.Kept.size() << Plural(plan.Kept.size(), " existing file", " existing files")
        << " kept\n";
  }
  std::string refused;
  if (!result.Skipped.empty()) refused = EntryList(result.Skipped, "skipped");
  if (!result.Damaged.empty()) {
    refused += (refused.empty() ? "" : "\n") + EntryList(result.Damaged, "damaged");
  }
  if (!refused.empty()) throw EFailure(FailureKind::Unsafe, refused);
  return ExitOk;
}

}  // namespace sdf::tools
