// A package file opened for reading: the whole trailer read in the window's order, the body
// located, and the password checked when one is needed. The picture and the rich text are only
// located (info reads them, as bounded as the window): no other command needs their bytes, and
// a hostile package may claim gigabytes for them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "package/body.h"
#include "package/trailer.h"
#include "streams/read_ahead_stream.h"
#include "streams/stream.h"
#include "tools/sdfx/parallel/parallel_extraction.h"

namespace sdf::tools {

struct TPackageFile {
  // Raises EFailure: Io when the file cannot be read, NotAPackage when it holds no package,
  // Damaged when its trailer is damaged. The picture and rich text are only located, or with
  // checkBlocks inflated (and dropped) to tell whether they are damaged.
  explicit TPackageFile(const std::string& path, bool checkBlocks = false);

  // Reads the password (see password_input.h) and checks it against the stored digest;
  // EFailure WrongPassword when it does not match. The key for the entries and where the body
  // stands.
  TUnlockedPackage UnlockWith(const std::string& passwordFile);

  // The one walk of the headers each command makes (WalkBody): the body's reader, left at its
  // end, and every entry in file order with its decrypted stored name.
  struct TWalk {
    TBodyReader Body;
    std::vector<TWalkedEntry> Entries;
  };
  TWalk Walk(const AesKey256& key);

  // An entry's contents, read from Stream where the walk found them, decrypted and inflated into
  // out; raises as DecodeEntryContents does.
  void DecodeContents(const TWalkedEntry& entry, const AesKey256& key, TStream& out);

  std::unique_ptr<TFileStream> File;
  // File, read ahead: the walks through the body take many small steps.
  std::unique_ptr<TReadAheadStream> Stream;
  std::unique_ptr<TTrailerReader> Trailer;
  std::int32_t FileSize = 0;
  TPackageTrailer Description;  // the blocks' bytes only with checkBlocks, when sound
  std::int32_t BodySizePosition = 0;
};

}  // namespace sdf::tools
