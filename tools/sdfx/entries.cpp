#include <algorithm>
#include <cstdio>
#include <functional>

#include "extract/paths.h"
#include "os/native_path.h"
#include "package/body.h"
#include "tools/common/shown_text.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/list_output.h"
#include "tools/sdfx/output_plan.h"
#include "tools/sdfx/package_file.h"

namespace sdf::tools {

namespace {

using EntryVisitor = std::function<void(TPackageFile& package, const TBodyEntry& entry,
                                        const std::string& name, const AesKey256& key)>;

// Opens and unlocks the package and visits its entries in file order; the visitor may consume
// an entry's contents.
void WalkEntries(const TCommandArgs& args, const EntryVisitor& visit) {
  TPackageFile package(args.File);
  const AesKey256 key = package.UnlockWith(args.PasswordFile).Key;
  package.ForEachEntry(key, [&](const TBodyEntry& entry, const std::string& name) {
    visit(package, entry, name, key);
  });
}

}  // namespace

int ListCommand(const TCommandArgs& args, std::ostream& out) {
  std::vector<TListedEntry> entries;
  WalkEntries(args, [&](TPackageFile&, const TBodyEntry& e, const std::string& name,
                        const AesKey256&) { entries.push_back({name, e.Header}); });
  // Printed once the walk is done: the password prompt comes before any output.
  if (args.Has("--json")) {
    PrintListJson(out, entries);
  } else {
    PrintListTable(out, entries);
  }
  return ExitOk;
}

int TestCommand(const TCommandArgs& args, std::ostream& out) {
  TPackageFile package(args.File);
  const AesKey256 key = package.UnlockWith(args.PasswordFile).Key;
  // First the names, as extract's first pass takes them: what it would refuse fails the test.
  std::vector<TPlannedEntry> names;
  package.ForEachEntry(key, [&](const TBodyEntry& e, const std::string& name) {
    names.push_back({name, std::max<std::int64_t>(0, e.Header.UnpackedSize)});
  });
  try {
    CheckEntryNames(names);
  } catch (const EFailure& e) {
    // Worded as extract words it.
    const std::string message =
        e.Kind() == FailureKind::Unsafe ? ShownText(e.what()) : os::NativeText(e.what());
    throw EFailure(e.Kind(), message, e.SystemCode());
  }
  names = {};
  std::int64_t count = 0, bytes = 0, unchecked = 0, damaged = 0;
  package.ForEachEntry(key, [&](const TBodyEntry& e, const std::string& name) {
    // Every check extract makes: a name it would refuse fails the test as it fails extract.
    if (!IsSafeStoredName(name)) throw EFailure(FailureKind::Unsafe, "unsafe stored name: " + name);
    ++count;
    bytes += e.Header.UnpackedSize;
    TNullStream sink;
    try {
      DecodeEntryContents(*package.Stream, e.Header, key, sink);
    } catch (const EFailure& failure) {
      // Damaged contents cost only their entry, as in extract: the walk steps over them.
      if (failure.Kind() != FailureKind::Damaged) throw;
      out << "damaged " << ShownText(name) << " (" << failure.what() << ")\n";
      ++damaged;
      return;
    }
    // Stored contents carry no checksum: their bytes decrypt whatever they are.
    const bool checked = IsPacked(e.Header) || e.Header.StoredSize == 0;
    out << (checked ? "ok " : "unchecked ") << ShownText(name)
        << (checked ? "" : " (stored: no checksum)") << "\n";
    if (!checked) ++unchecked;
  });
  out << count << " entries, " << bytes << " bytes: ";
  if (unchecked == 0 && damaged == 0) {
    out << "all checked and sound\n";
  } else {
    if (damaged != 0) out << damaged << " damaged, ";
    out << count - unchecked - damaged << " checked and sound";
    if (unchecked != 0) {
      out << ", " << unchecked
          << (unchecked == 1 ? " stored entry has" : " stored entries have") << " no checksum";
    }
    out << "\n";
  }
  return damaged == 0 ? ExitOk : ExitDamaged;
}

}  // namespace sdf::tools
