/*
 * Turns a request into a job for the package writer and runs it on a worker thread. The
 * constructor starts the write at once, and the writer's progress calls carry the byte count out
 * and a cancel request in. Those two and the finished flag are atomics; the summary and the
 * failure are plain members, so Result joins the worker before it reads them.
 */
#include "maker/packing_run.h"

#include <algorithm>
#include <filesystem>

#include "os/folder_listing.h"
#include "os/text_1252.h"
#include "package/writer.h"
#include "packing/inputs.h"
#include "packing/trailer_options.h"

namespace sdf::maker {

namespace fs = std::filesystem;

namespace {

// Thrown through the writer from its progress report to stop it.
struct TCancelled {};

std::string Utf8(const std::string& text1252) { return os::Utf8FromWindows1252(text1252); }

}  // namespace

tools::TTrailerOptions TrailerOptionsFor(const TMakerSettings& s, const std::string& output) {
  tools::TTrailerOptions t;
  t.Setup = s.Setup;
  t.English = s.English;
  t.Picture = s.Picture;
  t.Description = s.Description;
  t.LinkUrl = Utf8(s.LinkUrl);
  t.LinkCaption = Utf8(s.LinkCaption);
  // Handed over unconverted, unlike the two link texts, and flagged as raw in the next line.
  t.Notice = s.Notice;
  t.NoticeIsRaw = true;
  t.Output = output;
  return t;
}

tools::TPackJob JobFor(const TMakeRequest& request, std::vector<std::string>& notes) {
  tools::TPackJob job;
  job.Output = fs::u8path(request.Output);
  std::vector<tools::TInput> inputs;
  for (const TListedFile& file : request.Files->Files()) {
    const fs::path path = fs::u8path(file.Path);
    // Splits folder from name: "C:/a/b.txt" gives "C:/a" and "b.txt".
    inputs.push_back({path.parent_path().u8string(), path.filename().u8string()});
  }
  job.Entries = tools::CollectInputs(inputs, job.Output).Entries;
  if (job.Entries.empty()) throw tools::EPackError("there is no file to pack");
  if (request.Settings.Setup && !request.Settings.RunFile.empty()) {
    // Typed as Windows spells it; sdfpack's rule takes either slash, and '/' on every system.
    std::string run = Utf8(request.Settings.RunFile);
    std::replace(run.begin(), run.end(), '\\', '/');
    tools::MarkToRun(job.Entries, run);
  }
  job.Trailer = tools::TrailerFor(TrailerOptionsFor(request.Settings, request.Output), notes);
  job.DecryptorImage = request.DecryptorImage;
  job.DecodedPassword = request.DecodedPassword;
  return job;
}

TPackingRun::TPackingRun(tools::TPackJob job) : job_(std::move(job)) {
  total_ = tools::TotalInputBytes(job_.Entries);
  job_.Progress = [this](std::int64_t done) {
    // Throwing is the way out of the writer's loop; the worker's own handler swallows it, so a
    // cancel leaves failure_ empty.
    if (cancelled_) throw TCancelled{};
    done_ = done;
  };
  // Started last, since the thread reads job_ and its Progress callback straight away.
  worker_ = std::thread([this] {
    try {
      // The form has asked before replacing an existing file.
      const tools::TOutputPlace place(job_.Output.u8string(), /*overwrite=*/true);
      summary_ = tools::WritePackage(job_, place);
      // Cancelled after the last chunk: the user still asked for no file.
      if (cancelled_) {
        std::error_code ignored;
        fs::remove(os::StreamPath(job_.Output.u8string()), ignored);
      }
    } catch (const TCancelled&) {
    } catch (...) {
      // An exception leaving a thread function would end the process, so it is kept for Result to
      // raise in the caller's thread.
      failure_ = std::current_exception();
    }
    // Set after the summary or failure is stored, on every path.
    finished_ = true;
  });
}

TPackingRun::~TPackingRun() {
  cancelled_ = true;
  if (worker_.joinable()) worker_.join();
}

int TPackingRun::Percent() const {
  // Avoids dividing by zero when the inputs hold no bytes; otherwise 512 of 2048 bytes gives 25.
  if (total_ <= 0) return finished_ ? 100 : 0;
  return static_cast<int>(done_ * 100 / total_);
}

tools::TPackSummary TPackingRun::Result() {
  if (worker_.joinable()) worker_.join();
  if (failure_) std::rethrow_exception(failure_);
  return summary_;
}

}  // namespace sdf::maker
