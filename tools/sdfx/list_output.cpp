/*
 * Formats a package's entries as a text table or as JSON, straight to the given stream. Both
 * printers write one row per entry and then take the sums and the started entry from TotalsOf, so
 * the two forms agree. Names arrive as Windows-1252 bytes: the table passes them through
 * ShownText, the JSON turns them into UTF-8 and quotes them with JsonString.
 */
#include "tools/sdfx/list_output.h"

#include <cstdio>

#include "common/shown_text.h"
#include "os/text_1252.h"
#include "tools/sdfx/entry_names.h"

namespace sdf::tools {

namespace {

struct TTotals {
  std::int64_t Unpacked = 0, Packed = 0, Stored = 0;
  const TListedEntry* Started = nullptr;  // the last marked entry is the one started
};

// Each marked entry overwrites Started: with marks on the second and fifth, the fifth is kept. The
// pointer goes into entries, so it holds only while that vector stands unchanged.
TTotals TotalsOf(const std::vector<TListedEntry>& entries) {
  TTotals t;
  for (const TListedEntry& e : entries) {
    t.Unpacked += e.Header.UnpackedSize;
    t.Packed += e.Header.PackedSize;
    t.Stored += e.Header.StoredSize;
    if (e.Header.RunAfterExtract) t.Started = &e;
  }
  return t;
}

std::string Row(std::int64_t unpacked, std::int64_t packed, std::int64_t stored,
                const std::string& flags, const std::string& name) {
  char numbers[64];
  // The flags column is 5 wide, which "z run" fills exactly. The name is added outside the buffer,
  // so its length is not bound by it.
  std::snprintf(numbers, sizeof numbers, "%11lld %11lld %11lld  %-5s ",
                static_cast<long long>(unpacked), static_cast<long long>(packed),
                static_cast<long long>(stored), flags.c_str());
  return numbers + name + "\n";
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char escaped[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      // The C1 controls (from Windows-1252's undefined bytes) are escaped like the C0 ones.
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(utf8[++i]));
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

void PrintListTable(std::ostream& out, const std::vector<TListedEntry>& entries) {
  out << "   Unpacked      Packed      Stored  Flags Name\n";
  for (const TListedEntry& e : entries) {
    const SdfEntryHeader& h = e.Header;
    const std::string flags = std::string(IsPacked(h) ? "z" : "-") + (h.RunAfterExtract ? " run" : "");
    out << Row(h.UnpackedSize, h.PackedSize, h.StoredSize, flags, ShownText(e.StoredName));
  }
  const TTotals t = TotalsOf(entries);
  out << "----------- ----------- -----------\n";
  std::string summary = std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries");
  // Without unpacked bytes there is nothing to divide by, so no ratio is given. 250 stored of 1000
  // unpacked prints 25.0%.
  if (t.Unpacked > 0) {
    // As 7z and unzip give it: how much smaller the stored data is than the files.
    char ratio[48];
    std::snprintf(ratio, sizeof ratio, ", stored in %.1f%% of their size", 100.0 * t.Stored / t.Unpacked);
    summary += ratio;
  }
  out << Row(t.Unpacked, t.Packed, t.Stored, "", summary);
  if (t.Started) out << "started after extraction: " << ShownText(t.Started->StoredName) << "\n";
}

void PrintListJson(std::ostream& out, const std::vector<TListedEntry>& entries) {
  out << "{\"entries\": [";
  // Written before each entry, so that no comma follows the last one; an empty list closes as []
  // on one line.
  const char* separator = "\n";
  for (const TListedEntry& e : entries) {
    const SdfEntryHeader& h = e.Header;
    out << separator << "  {\"name\": " << JsonString(os::Utf8FromWindows1252(e.StoredName))
        << ", \"path\": " << JsonString(EntryPath(e.StoredName)) << ", \"unpacked\": " << h.UnpackedSize
        << ", \"packed\": " << h.PackedSize << ", \"stored\": " << h.StoredSize
        << ", \"compressed\": " << (IsPacked(h) ? "true" : "false")
        << ", \"run\": " << (h.RunAfterExtract ? "true" : "false") << "}";
    separator = ",\n";
  }
  const TTotals t = TotalsOf(entries);
  out << (entries.empty() ? "" : "\n") << "],\n \"total\": {\"entries\": " << entries.size()
      << ", \"unpacked\": " << t.Unpacked << ", \"packed\": " << t.Packed << ", \"stored\": " << t.Stored
      << "},\n \"started\": "
      << (t.Started ? JsonString(os::Utf8FromWindows1252(t.Started->StoredName)) : "null") << "}\n";
}

}  // namespace sdf::tools
