// The function the maker's worker calls: one package from the files the worker has mounted
// under /in (their tree as chosen), written by sdfpack's writer into the host's output file
// (os/wasm), with sdfpack's rules for names and its trailer. The answer is a JSON text that
// stays valid until the next call.
#include <emscripten.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/password_input.h"
#include "os/file.h"
#include "package/failure.h"
#include "packing/decryptor.h"
#include "packing/inputs.h"
#include "packing/pack_error.h"
#include "packing/password_generator.h"
#include "packing/trailer_options.h"
#include "packing/writer.h"
#include "web/glue/json.h"

namespace {

// clang-format off
EM_JS(void, HostMakeProgress, (double done, double total), { Module.sdfHost.progress(done, total); });
// clang-format on

constexpr char kInputs[] = "/in";

std::string& Answer() {
  static std::string answer;
  return answer;
}

const char* Give(std::string text) {
  Answer() = std::move(text);
  return Answer().c_str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

const char* Failure(const std::string& message) {
  return Give(sdf::web::TJsonObject().Add("ok", false).Add("error", message).Text());
}

}  // namespace

extern "C" {

// tops: the chosen names at the top of /in, one a line; run: the stored path of the file to
// start (either slash) or empty; picture, description: files under /in's sibling /extra or
// empty; password: UTF-8, as typed, with sdfpack's escapes ('$$', '$hh'); output: the package
// file's name, for the default title.
EMSCRIPTEN_KEEPALIVE const char* sdf_make(const char* tops, const char* run, const char* picture,
                                          const char* description, const char* notice,
                                          const char* title, int english, int setup,
                                          const char* password, const char* decryptor,
                                          int decryptorSize, const char* output) {
  using namespace sdf::tools;
  try {
    std::vector<TInput> inputs;
    for (const std::string& top : Lines(tops)) inputs.push_back({kInputs, top});
    TPackJob job;
    TCollected collected = CollectInputs(inputs, std::filesystem::u8path("/out"));
    job.Entries = std::move(collected.Entries);
    if (job.Entries.empty()) throw EPackError("no file to pack");
    if (*run) MarkToRun(job.Entries, run);
    TTrailerOptions t;
    t.Setup = setup != 0;
    t.English = english != 0;
    t.Picture = picture;
    t.Description = description;
    t.Notice = notice;
    t.Title = title;
    t.Output = output;
    std::vector<std::string> notes = std::move(collected.Notes);
    job.Trailer = TrailerFor(t, notes);
    job.DecryptorImage.assign(decryptor, static_cast<std::size_t>(decryptorSize));
    CheckDecryptor(job.DecryptorImage, "the page's decryptor");
    job.DecodedPassword = DecodeTypedPassword(password);
    job.Threads = 0;  // the worker is the thread; the module is built without threads
    const std::int64_t total = TotalInputBytes(job.Entries);
    job.Progress = [total](std::int64_t done) {
      HostMakeProgress(static_cast<double>(done), static_cast<double>(total));
    };
    const os::FileHandle file = os::FileOpen(output, os::ModeCreate);
    if (file == os::kInvalidHandle) throw EPackError("the output cannot be opened");
    const TPackSummary summary = WritePackageToHandle(job, file, output);
    os::FileClose(file);
    std::string noteList = "[";
    for (const std::string& note : notes) noteList += (noteList.size() > 1 ? "," : "") + sdf::web::JsonString(note);
    return Give(sdf::web::TJsonObject()
                    .Add("ok", true)
                    .Add("files", static_cast<std::int64_t>(job.Entries.size()))
                    .Add("packed", summary.PackedEntries)
                    .Add("size", summary.FileSize)
                    .AddRaw("notes", noteList + "]")
                    .Text());
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

// sdf_make as the function itself, which the worker wraps to let it wait for the page (the
// exports' names are minified, a table entry is not).
EMSCRIPTEN_KEEPALIVE std::uintptr_t sdf_make_function() { return reinterpret_cast<std::uintptr_t>(&sdf_make); }

// A generated password of about bits bits and the randomness it carries, which rates it.
EMSCRIPTEN_KEEPALIVE const char* sdf_generate_password(int bits) {
  using namespace sdf::tools;
  try {
    const std::string password = GeneratePassword(bits);
    const int groups = PasswordGroupsFor(bits);
    return Give(sdf::web::TJsonObject()
                    .Add("ok", true)
                    .Add("password", password)
                    .Add("bits", static_cast<std::int64_t>(GeneratedPasswordBits(groups)))
                    .Text());
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

}  // extern "C"
