#include <algorithm>
#include <cstdio>

#include "common/shown_text.h"
#include "extract/paths.h"
#include "os/native_path.h"
#include "package/body.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/list_output.h"
#include "tools/sdfx/output_plan.h"
#include "tools/sdfx/package_file.h"

namespace sdf::tools {

int ListCommand(const TCommandArgs& args, std::ostream& out) {
  TPackageFile package(args.File);
  std::vector<TListedEntry> entries;
  for (const TWalkedEntry& e : package.Walk(package.UnlockWith(args.PasswordFile).Key).Entries) {
    entries.push_back({e.Name, e.Header});
  }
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
  // The headers walked once, as extract's first pass walks them: what it would refuse fails the
  // test before any contents are read.
  const std::vector<TWalkedEntry> entries = package.Walk(key).Entries;
  std::vector<TPlannedEntry> names;
  for (const TWalkedEntry& e : entries) {
    names.push_back({e.Name, std::max<std::int64_t>(0, e.Header.UnpackedSize)});
  }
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
  for (const TWalkedEntry& e : entries) {
    // Every check extract makes: a name it would refuse fails the test as it fails extract.
    if (!IsSafeStoredName(e.Name)) {
      throw EFailure(FailureKind::Unsafe, "unsafe stored name: " + e.Name);
    }
    ++count;
    bytes += e.Header.UnpackedSize;
    TNullStream sink;
    try {
      package.DecodeContents(e, key, sink);
    } catch (const EFailure& failure) {
      // Damaged contents cost only their entry, as in extract.
      if (failure.Kind() != FailureKind::Damaged) throw;
      out << "damaged " << ShownText(e.Name) << " (" << failure.what() << ")\n";
      ++damaged;
      continue;
    }
    // Stored contents carry no checksum: their bytes decrypt whatever they are.
    const bool checked = IsPacked(e.Header) || e.Header.StoredSize == 0;
    out << (checked ? "ok " : "unchecked ") << ShownText(e.Name)
        << (checked ? "" : " (stored: no checksum)") << "\n";
    if (!checked) ++unchecked;
  }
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
