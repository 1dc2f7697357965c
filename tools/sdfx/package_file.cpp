/*
 * Opens a package file, reads its trailer and gives access to its entries. The constructor must
 * succeed first; UnlockWith then yields the key that Walk and DecodeContents need, and Walk finds
 * the positions DecodeContents reads from. All of them share Stream and its position.
 */
#include "tools/sdfx/package_file.h"

#include <limits>

#include "common/password_input.h"
#include "common/user_path.h"
#include "crypto/password.h"
#include "crypto/secret.h"
#include "package/failure.h"
#include "package/no_package.h"
#include "tools/sdfx/commands.h"

namespace sdf::tools {

TPackageFile::TPackageFile(const std::string& path, bool checkBlocks) {
  const std::int64_t size = FileSizeOf(path);
  // Checked before the cast below: positions are 32-bit, so 2147483647 bytes is the largest size
  // let through.
  if (size > std::numeric_limits<std::int32_t>::max()) {
    throw EFailure(FailureKind::NotAPackage, path + " is over 2 GiB: not a package");
  }
  FileSize = static_cast<std::int32_t>(size);
  File = std::make_unique<TFileStream>(ProgramPathOf(path), os::AccessRead | os::ShareDenyNone);
  if (!File->IsOpen()) throw EFailure(FailureKind::Io, "cannot open " + path);
  // File, Stream and Trailer are each built on the one before; as members declared in this order
  // they are destroyed in reverse.
  Stream = std::make_unique<TReadAheadStream>(*File);
  Trailer = std::make_unique<TTrailerReader>(*Stream);
  TrailerRead read;
  try {
    read = Trailer->ReadTrailer(Description,
                                checkBlocks ? TrailerBlocks::Inflate : TrailerBlocks::Locate);
    if (read == TrailerRead::Whole) BodySizePosition = Trailer->BodySizePosition();
  } catch (const EFailure& e) {
    // A trailer that cannot be read whole means the file holds no readable package.
    throw EFailure(FailureKind::Damaged, e.what());
  }
  if (read == TrailerRead::NoMagic) {
    // Tells a damaged or cut-off package from a file that is none, as the two raise different
    // kinds.
    if (WhyNoPackage(*Stream) == NoPackage::Incomplete) {
      throw EFailure(FailureKind::Damaged, path + ": damaged or incomplete SDF file");
    }
    throw EFailure(FailureKind::NotAPackage, path + ": not a package");
  }
  if (read == TrailerRead::NoDesign) {
    throw EFailure(FailureKind::Damaged, "damaged package: " + path + ": no design record");
  }
}

TUnlockedPackage TPackageFile::UnlockWith(const std::string& passwordFile) {
  std::string password = ReadPassword(passwordFile, false);
  // Declared after password, so its destructor runs while the string still exists, also when the
  // throw below leaves the function.
  TWipeOnExit forget(password);
  std::optional<TUnlockedPackage> unlocked = Trailer->Unlock(password);
  if (!unlocked) throw EFailure(FailureKind::WrongPassword, "wrong password");
  return *unlocked;
}

TPackageFile::TWalk TPackageFile::Walk(const AesKey256& key) {
  TBodyReader body(*Stream, BodySizePosition);
  std::vector<TWalkedEntry> entries = WalkBody(body, key);
  // The reader is returned only after WalkBody has used it, and so stands at the body's end.
  return {body, std::move(entries)};
}

void TPackageFile::DecodeContents(const TWalkedEntry& entry, const AesKey256& key, TStream& out) {
  // Seeking first lets entries be decoded in any order, whatever moved Stream before.
  Stream->SetPosition(entry.ContentsPosition);
  DecodeEntryContents(*Stream, entry.Header, key, out);
}

}  // namespace sdf::tools
