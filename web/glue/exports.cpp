// The functions the worker calls. Each answer is a JSON text that stays valid until the next
// call. The open package is the module's one object, as the window object is the program's.
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "web/glue/entry_decoder.h"
#include "web/glue/host_sink.h"
#include "web/glue/reader.h"

namespace {

// clang-format off
EM_JS(void, HostProgress, (double done, double total), { Module.sdfHost.progress(done, total); });
// clang-format on

// What a pool instance answers for one entry, read by the worker from the module's memory.
struct TDecoded {
  std::uint32_t Ok = 0;
  std::uint32_t Crc = 0;
  std::uint32_t Size = 0;
  const std::uint8_t* Bytes = nullptr;
};

struct TModuleState {
  std::unique_ptr<sdf::web::TPackageReader> Reader;
  std::unique_ptr<sdf::web::THostSink> Sink;  // of the save in progress
  std::string Answer;
  std::vector<std::uint8_t> Decoded;  // a pool instance's last entry
  TDecoded Told;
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

// A save, fed by the worker (see TPackageReader::BeginSave). index: an entry's number, or -1
// for every entry as one zip.
EMSCRIPTEN_KEEPALIVE const char* sdf_save_begin(int index) {
  if (!State().Reader) return Answer("{\"ok\":false,\"error\":\"notPackage\",\"detail\":\"\"}");
  State().Sink = std::make_unique<sdf::web::THostSink>();
  return Answer(State().Reader->BeginSave(index, *State().Sink, Progress));
}

// kind: 0 cipher text, 1 plain text, 2 bytes the browser inflated (TPiece). lend: the worker
// still has the bytes itself and hands on its own where they are saved as they are.
EMSCRIPTEN_KEEPALIVE int sdf_save_push(const std::uint8_t* bytes, int count, int kind, int lend) {
  using TPiece = sdf::web::TPackageReader::TPiece;
  const TPiece piece = kind == 0 ? TPiece::Cipher : kind == 1 ? TPiece::Plain : TPiece::Inflated;
  if (!State().Reader || !State().Sink || count < 0) return 0;
  if (lend) State().Sink->Lend(bytes, static_cast<std::size_t>(count));
  const bool pushed = State().Reader->PushSave(bytes, static_cast<std::size_t>(count), piece);
  State().Sink->Lend(nullptr, 0);
  return pushed;
}

EMSCRIPTEN_KEEPALIVE int sdf_save_skip(int count) {
  return State().Reader && count >= 0 && State().Reader->SkipSave(static_cast<std::size_t>(count));
}

// The next entry whole, decoded by a pool instance: its file's bytes and their CRC-32.
EMSCRIPTEN_KEEPALIVE int sdf_save_checked(const std::uint8_t* bytes, int count, unsigned crc) {
  if (!State().Reader || !State().Sink || count < 0) return 0;
  return State().Reader->PushChecked(bytes, static_cast<std::size_t>(count), crc);
}

// A pool instance's work: one entry's plain stored bytes (count of them) decoded with the
// readers' checks. The answer stays valid until the next call; on damage Ok is 0 (the saving
// worker then decodes the entry itself, and words the damage).
EMSCRIPTEN_KEEPALIVE const TDecoded* sdf_decode_entry(const std::uint8_t* plain, int count, int packed,
                                                      int unpacked) {
  TModuleState& state = State();
  state.Told = TDecoded{};
  sdf::SdfEntryHeader header;
  header.PackedSize = packed;
  header.UnpackedSize = unpacked;
  header.StoredSize = count;
  try {
    state.Told.Crc = sdf::web::DecodeWhole(header, plain, static_cast<std::size_t>(std::max(count, 0)),
                                           state.Decoded);
    state.Told.Ok = 1;
    state.Told.Size = static_cast<std::uint32_t>(state.Decoded.size());
    state.Told.Bytes = state.Decoded.data();
  } catch (const std::exception&) {
    state.Decoded.clear();
  }
  return &state.Told;
}

EMSCRIPTEN_KEEPALIVE const char* sdf_save_end() {
  if (!State().Reader || !State().Sink) return Answer("{\"ok\":false,\"error\":\"failed\",\"detail\":\"\"}");
  std::string answer = State().Reader->EndSave();
  // A failed save hands over nothing more: the page drops what it has of it.
  if (answer.compare(0, 10, "{\"ok\":true") == 0) State().Sink->Flush();
  State().Sink.reset();
  return Answer(std::move(answer));
}

// The unlocked key's 32 bytes, for the browser's own AES; null while locked.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* sdf_key() {
  const sdf::AesKey256* key = State().Reader ? State().Reader->Key() : nullptr;
  return key ? key->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE void sdf_close() {
  State().Sink.reset();
  State().Reader.reset();
}

}  // extern "C"
