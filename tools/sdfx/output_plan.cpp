#include "tools/sdfx/output_plan.h"

#include <map>

#include "extract/paths.h"
#include "os/system.h"
#include "os/text_1252.h"
#include "package/failure.h"

namespace sdf::tools {
namespace {

enum class Standing { Nothing, Folder, File, Link };

Standing At(const std::string& path) {
  if (os::IsLink(path)) return Standing::Link;
  if (os::FolderExists(path)) return Standing::Folder;
  return os::FileExists(path) ? Standing::File : Standing::Nothing;
}

// A list for one message line: the first few, then how many more.
std::string Listed(const std::vector<std::string>& items) {
  constexpr std::size_t kShown = 10;
  std::string list;
  for (std::size_t i = 0; i < items.size() && i < kShown; ++i) {
    list += (i == 0 ? "" : ", ") + items[i];
  }
  if (items.size() > kShown) list += " and " + std::to_string(items.size() - kShown) + " more";
  return list;
}

// What stands on the disk along the entries' paths; each folder is looked at once, and
// nothing below a folder that does not stand.
class TDiskLook {
 public:
  // dest ends in a backslash. It may be a link: the user's own choice of folder.
  explicit TDiskLook(const std::string& dest) : dest_(dest) {
    const std::string self = dest.substr(0, dest.size() - 1);
    folders_[self] = os::FolderExists(self) ? Standing::Folder
                     : os::FileExists(self) ? Standing::File
                                            : Standing::Nothing;
  }

  // Folder when the destination and every folder below it on the way to outPath's name
  // stand; else what stands at the first that is no folder (where), Nothing when it is missing.
  Standing Folders(const std::string& outPath, std::string& where) {
    for (auto at = outPath.find('\\', dest_.size() - 1); at != std::string::npos;
         at = outPath.find('\\', at + 1)) {
      where = outPath.substr(0, at);
      auto known = folders_.find(where);
      if (known == folders_.end()) known = folders_.emplace(where, At(where)).first;
      if (known->second != Standing::Folder) return known->second;
    }
    return Standing::Folder;
  }

 private:
  const std::string& dest_;
  std::map<std::string, Standing> folders_;
};

struct TPlace {
  std::string Path;    // the output path
  std::string Folded;  // the same without case
  const TPlannedEntry* Entry;
};

// The package's own conflicts: two entries on one file, a file in the place of a folder.
void CheckPackage(const std::vector<TPlace>& places, bool replace) {
  std::map<std::string, const TPlace*> files;
  std::map<std::string, const TPlace*> folders;
  for (const TPlace& place : places) {
    const auto [first, added] = files.emplace(place.Folded, &place);
    if (!added && !replace) {
      throw EFailure(FailureKind::Unsafe, "two entries land on one file: " + first->second->Entry->Name +
                                              " and " + place.Entry->Name +
                                              " (--overwrite keeps the later)");
    }
    for (auto at = place.Folded.find('\\'); at != std::string::npos;
         at = place.Folded.find('\\', at + 1)) {
      folders.emplace(place.Folded.substr(0, at), &place);
    }
  }
  for (const TPlace& place : places) {
    const auto folder = folders.find(place.Folded);
    if (folder != folders.end()) {
      throw PackageDamage("the file of " + place.Entry->Name + " is a folder of " +
                          folder->second->Entry->Name);
    }
  }
}

}  // namespace

TOutputPlan PlanOutput(const std::vector<TPlannedEntry>& entries, const std::string& dest,
                       ExistingFiles existing) {
  std::string root = dest;
  if (root.empty() || root.back() != '\\') root += '\\';
  std::vector<TPlace> places;
  for (const TPlannedEntry& entry : entries) {
    if (!IsSafeStoredName(entry.Name)) continue;
    const std::string path = OutputPath(root, entry.Name);
    places.push_back({path, os::UpperCase1252(path.substr(root.size())), &entry});
  }
  CheckPackage(places, existing == ExistingFiles::Replace);

  TDiskLook disk(root);
  TOutputPlan plan;
  std::vector<std::string> found;
  for (const TPlace& place : places) {
    std::string folder;
    const Standing folders = disk.Folders(place.Path, folder);
    if (folders == Standing::Link) continue;  // the run skips it, saying why
    if (folders == Standing::File) {
      throw EFailure(FailureKind::Exists, "a file stands where a folder must go: " + folder);
    }
    // Below a folder yet to be made nothing stands.
    const Standing file = folders == Standing::Folder ? At(place.Path) : Standing::Nothing;
    if (file == Standing::Folder) {
      throw EFailure(FailureKind::Exists, "a folder stands where a file must go: " + place.Path);
    }
    if (file != Standing::Nothing && existing != ExistingFiles::Replace) {
      found.push_back(place.Path);
      plan.Kept.insert(place.Entry->Name);
      continue;
    }
    plan.Bytes += place.Entry->Bytes;
  }
  if (!found.empty() && existing == ExistingFiles::Refuse) {
    throw EFailure(FailureKind::Exists,
                   std::to_string(found.size()) + (found.size() == 1 ? " file exists" : " files exist") +
                       " (--overwrite replaces, --skip-existing keeps them): " + Listed(found));
  }
  return plan;
}

}  // namespace sdf::tools
