#include "tools/sdfx/output_plan.h"

#include <map>

#include "common/shown_text.h"
#include "extract/name_clashes.h"
#include "extract/paths.h"
#include "os/system.h"
#include "package/failure.h"

namespace sdf::tools {
namespace {

enum class Standing { Nothing, Folder, File, Link };

// Said where a file and a folder would take each other's place: --overwrite replaces files
// with files only.
constexpr char kNotReplaced[] =
    " (remove it or choose another destination: --overwrite replaces files, not this)";

Standing At(const std::string& path) {
  if (os::IsLink(path)) return Standing::Link;
  if (os::FolderExists(path)) return Standing::Folder;
  return os::FileExists(path) ? Standing::File : Standing::Nothing;
}

// What stands on the disk along the entries' paths; each folder is looked at once, and
// nothing below a folder that does not stand. Folders are kept as a tree of their names, so
// that memory grows with the names' length, not with the square of their depth.
class TDiskLook {
 public:
  // dest ends in a backslash. It may be a link: the user's own choice of folder.
  explicit TDiskLook(const std::string& dest) : dest_(dest) {
    const std::string self = dest.substr(0, dest.size() - 1);
    top_.Is = os::FolderExists(self) ? Standing::Folder
              : os::FileExists(self) ? Standing::File
                                     : Standing::Nothing;
  }

  // Folder when the destination and every folder below it on the way to outPath's name
  // stand; else what stands at the first that is no folder (where), Nothing when it is missing.
  Standing Folders(const std::string& outPath, std::string& where) {
    TFolder* folder = &top_;
    std::string::size_type begin = dest_.size();
    if (folder->Is != Standing::Folder) {
      where = dest_.substr(0, begin - 1);
      return folder->Is;
    }
    for (auto at = outPath.find('\\', begin); at != std::string::npos;
         at = outPath.find('\\', begin)) {
      auto [known, added] = folder->Below.try_emplace(outPath.substr(begin, at - begin));
      if (added) known->second.Is = At(outPath.substr(0, at));
      folder = &known->second;
      if (folder->Is != Standing::Folder) {
        where = outPath.substr(0, at);
        return folder->Is;
      }
      begin = at + 1;
    }
    return Standing::Folder;
  }

 private:
  struct TFolder {
    Standing Is = Standing::Nothing;
    std::map<std::string, TFolder> Below;
  };
  const std::string& dest_;
  TFolder top_;
};

struct TPlace {
  std::string Path;  // the output path
  const TPlannedEntry* Entry;
};

// The package's own conflicts: two entries on one file, a file in the place of a folder.
void CheckPackage(const std::vector<TPlace>& places, std::size_t rootSize, bool replace) {
  std::vector<std::string> paths;
  paths.reserve(places.size());
  for (const TPlace& place : places) paths.push_back(place.Path.substr(rootSize));
  const TNameClashes clashes = FindNameClashes(paths);
  paths = {};
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (clashes.NextSame[i] != TNameClashes::None && !replace) {
      throw EFailure(FailureKind::Unsafe, "two entries land on one file: " + places[i].Entry->Name +
                                              " and " + places[clashes.NextSame[i]].Entry->Name +
                                              " (--overwrite keeps the later)");
    }
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (clashes.Below[i] != TNameClashes::None) {
      throw PackageDamage("the file of " + places[i].Entry->Name + " is a folder of " +
                          places[clashes.Below[i]].Entry->Name);
    }
  }
}

// Where the entries go below root; names the run skips on its own are left out.
std::vector<TPlace> PlacesOf(const std::vector<TPlannedEntry>& entries, const std::string& root) {
  std::vector<TPlace> places;
  for (const TPlannedEntry& entry : entries) {
    if (!IsSafeStoredName(entry.Name)) continue;
    places.push_back({OutputPath(root, entry.Name), &entry});
  }
  return places;
}

}  // namespace

void CheckEntryNames(const std::vector<TPlannedEntry>& entries) {
  const std::string root = os::WithBackslash(".");
  CheckPackage(PlacesOf(entries, root), root.size(), false);
}

TOutputPlan PlanOutput(const std::vector<TPlannedEntry>& entries, const std::string& dest,
                       ExistingFiles existing) {
  const std::string root = os::WithBackslash(dest);
  const std::vector<TPlace> places = PlacesOf(entries, root);
  CheckPackage(places, root.size(), existing == ExistingFiles::Replace);

  TDiskLook disk(root);
  TOutputPlan plan;
  std::vector<std::string> found;
  for (const TPlace& place : places) {
    std::string folder;
    const Standing folders = disk.Folders(place.Path, folder);
    if (folders == Standing::Link) continue;  // the run skips it, saying why
    if (folders == Standing::File) {
      throw EFailure(FailureKind::Exists, "a file stands where a folder must go: " + folder +
                                              kNotReplaced);
    }
    // Below a folder yet to be made nothing stands.
    const Standing file = folders == Standing::Folder ? At(place.Path) : Standing::Nothing;
    if (file == Standing::Folder) {
      throw EFailure(FailureKind::Exists, "a folder stands where a file must go: " + place.Path +
                                              kNotReplaced);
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
