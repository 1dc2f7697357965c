/*
 * Turns the inputs of the command line into the sorted list of entries to pack, with notes on what
 * was left out. CollectInputs feeds each input to one TCollector, which reduces its path to a
 * relative form, walks folders and gives each file its stored name. Finish then sorts the entries
 * and refuses names that Windows would take for the same file. MarkToRun works on the finished
 * list and builds its name by the same two steps, so that both sides compare equal.
 */
#include "tools/sdfpack/inputs.h"

#include <algorithm>
#include <map>

#include "os/text_1252.h"
#include "tools/sdfpack/pack_error.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

struct TRelative {
  std::string Form;  // '/' between elements, no root, no "." elements, no trailing '/'
  std::string DroppedRoot;
};

TRelative RelativeForm(const std::string& given) {
  const fs::path path = fs::u8path(given);
  // Looks at the path as given, before it is normalised: lexically_normal would turn "a/../b" into
  // "b" and hide the "..".
  for (const fs::path& part : path) {
    if (part == "..") throw EPackError("refusing a path with \"..\": " + given);
  }
  TRelative r;
  r.DroppedRoot = path.root_path().u8string();
  // "/etc//./hosts" becomes "etc/hosts" with DroppedRoot "/", "src/" becomes "src", and "." ends
  // up empty, so a folder's contents are stored without a prefix.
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
  // Done after the conversion, when each character is one byte. "a/b.txt" is stored as
  // "C:\a\b.txt".
  std::replace(name.begin(), name.end(), '/', '\\');
  return "C:\\" + name;
}

// Windows compares names without case; Windows-1252 letters fold like ASCII ones.
std::string FoldedCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) c = static_cast<char>(b - 0x20);
    if (b == 0x9A || b == 0x9C || b == 0x9E) c = static_cast<char>(b - 0x10);  // š œ ž
    if (b == 0xFF) c = static_cast<char>(0x9F);                                // ÿ
  }
  return folded;
}

class TCollector {
 public:
  explicit TCollector(const fs::path& output) {
    std::error_code error;
    // An output that does not exist yet cannot be among the inputs, so output_ stays empty and
    // AddFile skips the comparison.
    if (fs::exists(output, error)) output_ = output;
  }

  void Add(const TInput& input) {
    const TRelative relative = RelativeForm(input.Path);
    if (!relative.DroppedRoot.empty() && !notedRoot_) {
      result_.Notes.push_back("removing the leading '" + relative.DroppedRoot +
                              "' from stored names");
      notedRoot_ = true;
    }
    // An absolute Path replaces Folder here, by the rules of the path operator.
    const fs::path source = fs::u8path(input.Folder) / fs::u8path(input.Path);
    std::error_code error;
    // status follows links, so a link named as an input is handled as the file or folder it leads
    // to.
    const fs::file_status status = fs::status(source, error);
    if (fs::is_regular_file(status)) {
      AddFile(source, relative.Form, input.Path);
    } else if (fs::is_directory(status)) {
      AddFolder(source, relative.Form, input.Path);
    } else if (fs::exists(status)) {
      result_.Notes.push_back(input.Path + ": not stored: not a regular file");
    } else {
      throw EPackError("cannot read " + input.Path + (error ? ": " + error.message() : ""));
    }
  }

  TCollected Finish() {
    std::sort(result_.Entries.begin(), result_.Entries.end(),
              [](const TPackEntry& a, const TPackEntry& b) { return a.StoredName < b.StoredName; });
    // The map points into Entries, which must not be sorted or changed from here until the loop
    // ends. "C:\Readme.txt" and "C:\README.TXT" share a key and are refused.
    std::map<std::string, const TPackEntry*> seen;
    for (const TPackEntry& e : result_.Entries) {
      const auto [at, fresh] = seen.emplace(FoldedCase(e.StoredName), &e);
      if (fresh) continue;
      const std::string first = os::Utf8FromWindows1252(at->second->StoredName);
      const std::string second = os::Utf8FromWindows1252(e.StoredName);
      throw EPackError(first == second ? "two inputs would be stored as " + first
                                       : "two inputs would be one file on Windows: " + first +
                                             " and " + second);
    }
    // Empties the collector, so Finish is its last call.
    return std::move(result_);
  }

 private:
  void AddFile(const fs::path& source, const std::string& relative, const std::string& shown) {
    std::error_code error;
    // Compares the files themselves, not their paths, so the output is recognised under another
    // spelling too, as when it lies in a folder being packed.
    if (!output_.empty() && fs::equivalent(source, output_, error)) {
      result_.Notes.push_back(shown + ": not stored: it is the package being made");
      return;
    }
    if (relative.empty()) throw EPackError("no name to store for " + shown);
    result_.Entries.push_back({source, StoredNameOf(relative), false});
  }

  void AddFolder(const fs::path& folder, const std::string& relative, const std::string& shown) {
    std::error_code error;
    const std::string slash = shown.empty() || shown.back() == '/' ? "" : "/";
    if (fs::is_empty(folder, error)) NoteEmpty(shown + slash);
    // A failure while walking ends the loop through error and is raised below it, so no partly
    // read folder passes as complete. The checks of single entries use kind, which leaves error
    // alone.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      const std::string inside = it->path().lexically_relative(folder).generic_u8string();
      // name is what gets stored and drops the root and "." parts; shown keeps the path as the
      // user typed it, for messages.
      const std::string name = relative.empty() ? inside : relative + "/" + inside;
      std::error_code kind;
      if (it->is_directory(kind)) {
        if (fs::is_empty(it->path(), kind)) NoteEmpty(shown + slash + inside + "/");
      } else if (it->is_regular_file(kind)) {
        AddFile(it->path(), name, shown + slash + inside);
      } else {
        result_.Notes.push_back(shown + slash + inside + ": not stored: not a regular file");
      }
    }
    if (error) throw EPackError("cannot read the folder " + shown + ": " + error.message());
  }

  void NoteEmpty(const std::string& shown) {
    result_.Notes.push_back(shown + ": not stored: the format holds files only");
  }

  fs::path output_;
  bool notedRoot_ = false;
  TCollected result_;
};

}  // namespace

TCollected CollectInputs(const std::vector<TInput>& inputs, const fs::path& output) {
  TCollector collector(output);
  for (const TInput& input : inputs) collector.Add(input);
  return collector.Finish();
}

void MarkToRun(std::vector<TPackEntry>& entries, const std::string& name) {
  // Takes the same path as the inputs did, so "./bin/a.exe" finds the file packed as "bin/a.exe".
  // Case has to match, and a folder's name finds nothing, since only files are entries.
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
