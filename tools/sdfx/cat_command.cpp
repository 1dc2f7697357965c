// sdfx cat: one entry's bytes on standard output, as unzip -p gives them.
#include <cstdio>
#include <vector>

#include "common/terminal.h"
#include "tools/sdfx/commands.h"
#include "tools/sdfx/entry_names.h"
#include "tools/sdfx/package_file.h"

namespace sdf::tools {

namespace {

// A write-only end for the decoder: reading reports no bytes and seeking fails, so contents can
// pass through it in order without being held in memory.
class TOstreamSink : public TStream {
 public:
  explicit TOstreamSink(std::ostream& out) : out_(out) {}
  std::int32_t ReadData(void*, std::int32_t) override { return 0; }
  std::int32_t WriteData(const void* buffer, std::int32_t count) override {
    // A failed stream converts to false and stays failed, so this write and the later ones report
    // 0 bytes taken instead of count.
    return out_.write(static_cast<const char*>(buffer), count) ? count : 0;
  }
  std::int32_t SeekTo(std::int32_t, std::uint16_t) override { return -1; }

 private:
  std::ostream& out_;
};

}  // namespace

int CatCommand(const TCommandArgs& args, std::ostream& out) {
  TPackageFile package(args.File);
  const AesKey256 key = package.UnlockWith(args.PasswordFile).Key;
  // The names first: an operand that names no entry, or several, writes nothing.
  TEntrySelection selection(args.Operands);
  // Held in a local for the rest of the function, because chosen points into this vector.
  const std::vector<TWalkedEntry> entries = package.Walk(key).Entries;
  int matches = 0;
  const TWalkedEntry* chosen = nullptr;
  for (const TWalkedEntry& entry : entries) {
    if (selection.Selects(entry.Name)) ++matches, chosen = &entry;
  }
  // front() relies on this command's row in the table, which demands exactly one operand after
  // FILE.
  if (matches == 0) throw EFailure(FailureKind::Usage, "no entry named " + args.Operands.front());
  if (matches > 1) {
    throw EFailure(FailureKind::Usage, args.Operands.front() + " names " + std::to_string(matches) +
                                       " entries; cat writes one");
  }
  UseBinaryOutput(stdout);
  TOstreamSink sink(out);
  package.DecodeContents(*chosen, key, sink);
  // Buffered bytes may still fail to go out, so the flush comes before the check; otherwise a full
  // disk could end in ExitOk.
  out.flush();
  if (!out) throw EFailure(FailureKind::Usage, "cannot write to standard output");
  return ExitOk;
}

}  // namespace sdf::tools
