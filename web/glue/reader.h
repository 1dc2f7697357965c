// The browser reader's one object: a package the page handed over, read with the core's
// readers, unlocked with the typed password, its entries saved one by one or as a zip.
//
// Every answer to the page is a JSON object. A failure is {"ok":false,"error":KIND,
// "detail":TEXT} with KIND one of notPackage, damaged, wrongPassword, unsafeName, memory,
// cannotRead; the page words it in the package's language.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "package/body.h"
#include "package/records.h"
#include "package/trailer.h"
#include "streams/stream.h"

namespace sdf::web {

// done of total stored bytes of the save in progress.
using TSaveProgress = std::function<void(std::int64_t done, std::int64_t total)>;

class TPackageReader {
 public:
  // hostName: the name under which the page offers the file to the platform layer.
  explicit TPackageReader(const std::string& hostName);
  ~TPackageReader();

  // Kind, language, texts (UTF-8), picture size, entry count; or the failure.
  std::string Open();
  const std::string& Picture() const { return picture_; }

  // Checks the typed password (UTF-8, with the decryptor's "$hh" escapes); on success the
  // number of entries.
  std::string Unlock(const std::string& typedUtf8);
  // A JSON array of the unlocked entries first to first + count - 1 (fewer at the end): name,
  // path in the zip, size, packed, run, safe, replaced, clash. The page takes many entries in
  // pieces, so that no one answer holds them all.
  std::string Entries(std::int32_t first, std::int32_t count) const;

  // A save runs as a job that the worker feeds, so that the decryption may run where the
  // worker likes (the browser's own AES, off its thread). BeginSave answers the stored ranges
  // ("parts": [position, size] in the file) whose bytes go into PushSave in their order, each
  // part's from its start with the IV zero, as cipher text (decrypted here) or plain text
  // (a part is [position, size, packed size or -1 for a stored entry, unpacked size]);
  // EndSave checks that every part came whole and gives the answer. index: one entry (it must
  // be safe), or -1 for every safe entry that no later one replaces, into one zip; refused
  // names and files that stand where another entry needs a folder are left out and named in
  // the answer.
  std::string BeginSave(int index, TStream& out, const TSaveProgress& progress);
  // What a pushed piece holds: cipher text, plain text, or (for a packed entry) the bytes the
  // browser inflated from its plain text, whose stored bytes are then counted by SkipSave.
  enum class TPiece { Cipher, Plain, Inflated };
  // False once the save has failed: what follows is not looked at.
  bool PushSave(const std::uint8_t* bytes, std::size_t count, TPiece kind);
  bool SkipSave(std::size_t count);
  // The whole of the next entry, decoded and checked by another instance of this module
  // (DecodeWhole), crc its CRC-32: its file's bytes, in place of its stored ones.
  bool PushChecked(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc);
  std::string EndSave();
  // The unlocked key, for the worker's own decryption; null while locked.
  const AesKey256* Key() const { return key_ ? &*key_ : nullptr; }

 private:
  struct TEntry {
    TBodyEntry Body;
    std::string Name;     // as stored, Windows-1252
    std::string ZipPath;  // UTF-8 with '/', empty for an unsafe name
    bool Replaced = false;
    bool FolderClash = false;  // another entry needs a folder where this file would stand
    bool InZip() const { return !ZipPath.empty() && !Replaced && !FolderClash; }
  };
  struct TSaveJob;
  template <typename Step>
  std::string Guarded(Step step);
  template <typename Step>
  void WithEntryName(const TEntry& entry, Step step);
  template <typename Step>
  bool Feed(Step step);
  void StartEntry();
  void EndEntry();
  void Consume(std::size_t count);

  std::unique_ptr<TStream> file_;
  std::unique_ptr<TTrailerReader> trailer_;
  std::string picture_;
  std::int32_t bodySizePosition_ = 0;
  std::optional<AesKey256> key_;
  std::vector<TEntry> entries_;
  std::unique_ptr<TSaveJob> save_;
};

}  // namespace sdf::web
