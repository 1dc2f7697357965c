// A package file opened for reading: the whole trailer read in the window's order, the body
// located, and the password checked when one is needed. The picture and the rich text are only
// located (info reads them, as bounded as the window): no other command needs their bytes, and
// a hostile package may claim gigabytes for them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "crypto/aes.h"
#include "package/body.h"
#include "package/trailer.h"
#include "streams/read_ahead_stream.h"
#include "streams/stream.h"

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

  // Visits the entries in file order with their decrypted stored names; the visitor may read
  // an entry's contents from Stream, or leave them (the walk reads past them).
  void ForEachEntry(const AesKey256& key,
                    const std::function<void(const TBodyEntry&, const std::string&)>& visit);

  std::unique_ptr<TFileStream> File;
  // File, read ahead: the walks through the body take many small steps.
  std::unique_ptr<TReadAheadStream> Stream;
  std::unique_ptr<TTrailerReader> Trailer;
  std::int32_t FileSize = 0;
  TPackageTrailer Description;  // the blocks' bytes only with checkBlocks, when sound
  std::int32_t BodySizePosition = 0;
};

}  // namespace sdf::tools
