#include <cstdio>
#include <functional>

#include "extract/paths.h"
#include "package/body.h"
#include "tools/common/stdio_stream.h"
#include "tools/common/shown_text.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/package_file.h"

namespace sdf::tools {

namespace {

using EntryVisitor = std::function<void(TPackageFile& package, const TBodyEntry& entry,
                                        const std::string& name, const AesKey256& key)>;

// Opens and unlocks the package and visits its entries in file order; the visitor may consume
// an entry's contents.
void WalkEntries(const TCommandArgs& args, const EntryVisitor& visit) {
  TPackageFile package(args.File);
  const AesKey256 key = package.UnlockWith(args.PasswordFile);
  TBodyReader body(*package.Stream, package.BodySizePosition);
  TBodyEntry entry;
  while (body.NextEntry(entry)) visit(package, entry, DecodeEntryName(entry.NameBlock, key), key);
}

std::string Row(std::int64_t unpacked, std::int64_t packed, std::int64_t stored,
                const char* flags, const std::string& name) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%11lld %11lld %11lld  %-5s ",
                static_cast<long long>(unpacked), static_cast<long long>(packed),
                static_cast<long long>(stored), flags);
  return numbers + name + "\n";
}

}  // namespace

int ListCommand(const TCommandArgs& args, std::ostream& out) {
  std::string runs;
  std::int64_t count = 0;
  out << "   Unpacked      Packed      Stored  Flags Name\n";
  WalkEntries(args, [&](TPackageFile&, const TBodyEntry& e, const std::string& name,
                        const AesKey256&) {
    const SdfEntryHeader& h = e.Header;
    const std::string shown = ShownText(name);
    std::string flags = IsPacked(h) ? "z" : "-";
    if (h.RunAfterExtract) flags += " run";
    out << Row(h.UnpackedSize, h.PackedSize, h.StoredSize, flags.c_str(), shown);
    if (h.RunAfterExtract) runs = shown;  // the last marked entry is the one started
    ++count;
  });
  out << count << " entries";
  if (!runs.empty()) out << "; started after extraction: " << runs;
  out << "\n";
  return ExitOk;
}

int TestCommand(const TCommandArgs& args, std::ostream& out) {
  std::int64_t count = 0, bytes = 0, unchecked = 0;
  WalkEntries(args, [&](TPackageFile& package, const TBodyEntry& e, const std::string& name,
                        const AesKey256& key) {
    // Every check extract makes: a name it would refuse fails the test as it fails extract.
    if (!IsSafeStoredName(name)) throw EFailure(FailureKind::Unsafe, "unsafe stored name: " + name);
    TNullStream sink;
    DecodeEntryContents(*package.Stream, e.Header, key, sink);
    // Stored contents carry no checksum: their bytes decrypt whatever they are.
    const bool checked = IsPacked(e.Header) || e.Header.StoredSize == 0;
    out << (checked ? "ok " : "unchecked ") << ShownText(name)
        << (checked ? "" : " (stored: no checksum)") << "\n";
    ++count;
    if (!checked) ++unchecked;
    bytes += e.Header.UnpackedSize;
  });
  out << count << " entries, " << bytes << " bytes: ";
  if (unchecked == 0) {
    out << "all checked and sound\n";
  } else {
    out << count - unchecked << " checked and sound, " << unchecked
        << (unchecked == 1 ? " stored entry has" : " stored entries have") << " no checksum\n";
  }
  return ExitOk;
}

}  // namespace sdf::tools
