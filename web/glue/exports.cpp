// The functions the worker calls. Each answer is a JSON text that stays valid until the next
// call. The open package is the module's one object, as the window object is the program's.
#include <emscripten.h>

#include <memory>
#include <string>

#include "web/glue/host_sink.h"
#include "web/glue/reader.h"

namespace {

// clang-format off
EM_JS(void, HostProgress, (double done, double total), { Module.sdfHost.progress(done, total); });
// clang-format on

struct TModuleState {
  std::unique_ptr<sdf::web::TPackageReader> Reader;
  std::string Answer;
};

TModuleState& State() {
  static TModuleState state;
  return state;
}

const char* Answer(std::string text) {
  State().Answer = std::move(text);
  return State().Answer.c_str();
}

void Progress(std::int64_t done, std::int64_t total) {
  HostProgress(static_cast<double>(done), static_cast<double>(total));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sdf_open(const char* hostName) {
  State().Reader = std::make_unique<sdf::web::TPackageReader>(hostName);
  return Answer(State().Reader->Open());
}

EMSCRIPTEN_KEEPALIVE const char* sdf_picture() {
  return State().Reader ? State().Reader->Picture().data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int sdf_picture_size() {
  return State().Reader ? static_cast<int>(State().Reader->Picture().size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* sdf_unlock(const char* typedUtf8) {
  if (!State().Reader) return Answer("{\"ok\":false,\"error\":\"notPackage\",\"detail\":\"\"}");
  return Answer(State().Reader->Unlock(typedUtf8));
}

EMSCRIPTEN_KEEPALIVE const char* sdf_entries(int first, int count) {
  return Answer(State().Reader ? State().Reader->Entries(first, count) : "[]");
}

// index: an entry's number, or -1 for every entry as one zip.
EMSCRIPTEN_KEEPALIVE const char* sdf_save(int index) {
  if (!State().Reader) return Answer("{\"ok\":false,\"error\":\"notPackage\",\"detail\":\"\"}");
  sdf::web::THostSink sink;
  std::string answer = index < 0 ? State().Reader->SaveAll(sink, Progress)
                                 : State().Reader->SaveEntry(index, sink, Progress);
  // A failed save hands over nothing more: the page drops what it has of it.
  if (answer.compare(0, 10, "{\"ok\":true") == 0) sink.Flush();
  return Answer(std::move(answer));
}

EMSCRIPTEN_KEEPALIVE void sdf_close() { State().Reader.reset(); }

}  // extern "C"
