// What sdfx list prints: a table with a total line and the packing ratio for people, or one
// JSON document for scripts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "package/records.h"

namespace sdf::tools {

struct TListedEntry {
  std::string StoredName;  // Windows-1252, as stored
  SdfEntryHeader Header;
};

void PrintListTable(std::ostream& out, const std::vector<TListedEntry>& entries);

// {"entries": [{"name", "path", "unpacked", "packed", "stored", "compressed", "run"}...],
//  "total": {"entries", "unpacked", "packed", "stored"}, "started": name or null}; names in
// UTF-8, "path" the entry's path below the destination.
void PrintListJson(std::ostream& out, const std::vector<TListedEntry>& entries);

}  // namespace sdf::tools
