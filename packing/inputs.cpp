#include "packing/inputs.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "common/shown_text.h"
#include "extract/name_clashes.h"
#include "extract/paths.h"
#include "os/error.h"
#include "os/folder_listing.h"
#include "os/text_1252.h"
#include "packing/pack_error.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

struct TRelative {
  std::string Form;  // '/' between elements, no root, no "." elements, no trailing '/'
  std::string DroppedRoot;
};

TRelative RelativeForm(const std::string& given) {
  const fs::path path = fs::u8path(given);
  for (const fs::path& part : path) {
    if (part == "..") throw EPackError("refusing a path with \"..\": " + given);
  }
  TRelative r;
  r.DroppedRoot = path.root_path().u8string();
  r.Form = path.lexically_normal().relative_path().generic_u8string();
  while (!r.Form.empty() && r.Form.back() == '/') r.Form.pop_back();
  if (r.Form == ".") r.Form.clear();
  return r;
}

std::string StoredNameOf(const std::string& relative) {
  // Only POSIX names can hold one: a Windows path's backslashes are separators by now.
  if (relative.find('\\') != std::string::npos) {
    throw EPackError("refusing a name with a backslash, which Windows takes for a folder: " +
                     relative);
  }
  std::string name;
  if (!os::Windows1252FromUtf8(relative, name)) {
    throw EPackError("name does not fit Windows-1252: " + relative);
  }
  std::replace(name.begin(), name.end(), '/', '\\');
  return "C:\\" + name;
}

std::string Shown(const std::string& stored) { return os::Utf8FromWindows1252(stored); }

class TCollector {
 public:
  TCollector(const fs::path& output, bool followLinks) : followLinks_(followLinks) {
    hasOutput_ = os::LookAt(output.u8string(), output_);
  }

  void Add(const TInput& input) {
    const TRelative relative = RelativeForm(input.Path);
    if (!relative.DroppedRoot.empty() && !notedRoot_) {
      result_.Notes.push_back("removing the leading '" + relative.DroppedRoot +
                              "' from stored names");
      notedRoot_ = true;
    }
    const fs::path source = fs::u8path(input.Folder) / fs::u8path(input.Path);
    os::PathFacts facts;
    if (!os::LookAt(source.u8string(), facts)) {
      throw EPackError("cannot read " + input.Path + ": " + SystemReason());
    }
    if (facts.Kind == os::NameKind::File) {
      AddFile(source, relative.Form, input.Path);
    } else if (facts.Kind == os::NameKind::Folder) {
      // Each input is walked as if alone: what another one holds is its own business.
      walked_.clear();
      if (followLinks_) walked_.insert(Identity(facts));
      const std::string slash = input.Path.empty() || input.Path.back() == '/' ? "" : "/";
      AddFolder(source, relative.Form.empty() ? "" : relative.Form + "/", input.Path + slash);
    } else {
      result_.Notes.push_back(input.Path + ": not stored: not a regular file");
    }
  }

  // What the readers would refuse is refused here, before anything is written, with the
  // rule they apply: one bad name would otherwise cost the whole package or that file.
  TCollected Finish() {
    std::vector<TPackEntry>& entries = result_.Entries;
    std::sort(entries.begin(), entries.end(),
              [](const TPackEntry& a, const TPackEntry& b) { return a.StoredName < b.StoredName; });
    std::vector<std::string> unsafe;
    for (const TPackEntry& e : entries) {
      if (!IsSafeStoredName(e.StoredName)) unsafe.push_back(Shown(e.StoredName));
    }
    if (!unsafe.empty()) {
      throw EPackError(std::to_string(unsafe.size()) +
                       (unsafe.size() == 1 ? " name" : " names") +
                       " that Windows cannot hold or the readers refuse as unsafe: " + Listed(unsafe));
    }
    std::vector<std::string> paths;
    for (const TPackEntry& e : entries) paths.push_back(OutputPath("", e.StoredName).substr(1));
    const TNameClashes clashes = FindNameClashes(paths);
    std::vector<std::string> clashing;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (clashes.NextSame[i] == TNameClashes::None) continue;
      const std::string first = Shown(entries[i].StoredName);
      const std::string second = Shown(entries[clashes.NextSame[i]].StoredName);
      if (first == second) throw EPackError("two inputs would be stored as " + first);
      clashing.push_back(first + " and " + second);
    }
    if (!clashing.empty()) {
      throw EPackError("two inputs would be one file on Windows: " + Listed(clashing));
    }
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (clashes.Below[i] == TNameClashes::None) continue;
      folders.push_back(Shown(entries[i].StoredName) + " (the folder of " +
                        Shown(entries[clashes.Below[i]].StoredName) + ")");
    }
    if (!folders.empty()) {
      throw EPackError("a file and a folder of one name cannot stand side by side: " +
                       Listed(folders));
    }
    return std::move(result_);
  }

 private:
  using TIdentity = std::pair<std::uint64_t, std::uint64_t>;
  static TIdentity Identity(const os::PathFacts& facts) { return {facts.Volume, facts.Index}; }
  // Read right after the call that failed.
  static std::string SystemReason() { return os::ErrorText(os::LastErrorCode()); }

  void AddFile(const fs::path& source, const std::string& relative, const std::string& shown) {
    os::PathFacts facts;
    if (hasOutput_ && os::LookAt(source.u8string(), facts) && Identity(facts) == Identity(output_)) {
      result_.Notes.push_back(shown + ": not stored: it is the package being made");
      return;
    }
    if (relative.empty()) throw EPackError("no name to store for " + shown);
    result_.Entries.push_back({source, StoredNameOf(relative), false});
  }

  // The folder's names in the order of their bytes, each folder before what it holds, so that
  // the notes come in the same order on every system. name and shown end in '/' (but an empty
  // name: the top of the stored tree).
  void AddFolder(const fs::path& folder, const std::string& name, const std::string& shown) {
    std::vector<os::FolderItem> items;
    if (!os::ListFolder(folder.u8string(), items)) {
      throw EPackError("cannot read the folder " + shown + ": " + SystemReason());
    }
    if (items.empty()) NoteEmpty(shown);
    for (const os::FolderItem& item : items) {
      const fs::path path = folder / fs::u8path(item.Name);
      const std::string here = shown + item.Name;
      os::PathFacts target;
      os::NameKind kind = item.Kind;
      if (kind == os::NameKind::Link) {
        const bool leads = os::LookAt(path.u8string(), target);
        if (!followLinks_) {
          // What it leads to is not the folder's own: packing it could hand over any file the
          // sender can read (a link to /etc/shadow) under an innocent name.
          const bool toFolder = leads && target.Kind == os::NameKind::Folder;
          result_.Notes.push_back(here + (toFolder ? "/" : "") + ": not stored: a link (-h follows links)");
          continue;
        }
        if (!leads) {
          result_.Notes.push_back(here + ": not stored: a link to nothing");
          continue;
        }
        kind = target.Kind;
      }
      if (kind == os::NameKind::Folder) {
        if (followLinks_) {
          if (item.Kind != os::NameKind::Link && !os::LookAt(path.u8string(), target)) {
            throw EPackError("cannot read " + here + ": " + SystemReason());
          }
          // Followed links may lead back up: each folder is walked once.
          if (!walked_.insert(Identity(target)).second) {
            result_.Notes.push_back(here + "/: not stored: a folder packed already (through a link)");
            continue;
          }
        }
        AddFolder(path, name + item.Name + "/", here + "/");
      } else if (kind == os::NameKind::File) {
        AddFile(path, name + item.Name, here);
      } else {
        result_.Notes.push_back(here + ": not stored: not a regular file");
      }
    }
  }

  void NoteEmpty(const std::string& shown) {
    result_.Notes.push_back(shown + ": not stored: the format holds files only");
  }

  bool hasOutput_ = false;
  os::PathFacts output_;
  const bool followLinks_;
  std::set<TIdentity> walked_;  // with followed links, every folder's identity
  bool notedRoot_ = false;
  TCollected result_;
};

}  // namespace

TCollected CollectInputs(const std::vector<TInput>& inputs, const fs::path& output,
                         bool followLinks) {
  TCollector collector(output, followLinks);
  for (const TInput& input : inputs) collector.Add(input);
  return collector.Finish();
}

void MarkToRun(std::vector<TPackEntry>& entries, const std::string& name) {
  const std::string stored = StoredNameOf(RelativeForm(name).Form);
  TPackEntry* marked = nullptr;
  for (TPackEntry& e : entries) {
    if (e.StoredName == stored) marked = &e;
  }
  if (!marked) throw EPackError("--run names no packed file: " + name);
  // Entries are sorted, so "the last marked entry is started" would not follow the command
  // line: one entry carries the mark.
  for (TPackEntry& e : entries) e.RunAfterExtract = &e == marked;
}

}  // namespace sdf::tools
