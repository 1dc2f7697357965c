#include "tools/sdfpack/inputs.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "os/text_1252.h"

namespace sdf::tools {

namespace fs = std::filesystem;

namespace {

// The path as given, without a root, "." elements or a trailing slash, in '/' form.
std::string RelativeForm(const std::string& given) {
  const fs::path normal = fs::path(given).lexically_normal().relative_path();
  for (const fs::path& part : normal) {
    if (part == "..") throw EPackError("refusing a path with \"..\": " + given);
  }
  std::string form = normal.generic_string();
  while (!form.empty() && form.back() == '/') form.pop_back();
  if (form == ".") form.clear();
  return form;
}

std::string StoredNameOf(const std::string& relative) {
  std::string name;
  if (!os::Windows1252FromUtf8(relative, name)) {
    throw EPackError("name does not fit Windows-1252: " + relative);
  }
  std::replace(name.begin(), name.end(), '/', '\\');
  return "C:\\" + name;
}

void AddFile(std::vector<TPackEntry>& entries, const fs::path& source, const std::string& relative) {
  if (relative.empty()) throw EPackError("no name to store for " + source.string());
  entries.push_back({source, StoredNameOf(relative), false});
}

}  // namespace

std::vector<TPackEntry> CollectInputs(const std::vector<std::string>& paths) {
  std::vector<TPackEntry> entries;
  for (const std::string& given : paths) {
    const fs::path source(given);
    const std::string base = RelativeForm(given);
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (fs::is_regular_file(status)) {
      AddFile(entries, source, base);
    } else if (fs::is_directory(status)) {
      std::vector<fs::path> files;
      for (fs::recursive_directory_iterator it(source, error), end; !error && it != end;
           it.increment(error)) {
        if (it->is_regular_file()) files.push_back(it->path());
      }
      if (error) throw EPackError("cannot read the folder " + given + ": " + error.message());
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        const std::string inside = file.lexically_relative(source).generic_string();
        AddFile(entries, file, base.empty() ? inside : base + "/" + inside);
      }
    } else {
      throw EPackError("cannot read " + given);
    }
  }
  std::set<std::string> seen;
  for (const TPackEntry& e : entries) {
    if (!seen.insert(e.StoredName).second) {
      throw EPackError("two inputs would be stored as " + os::Utf8FromWindows1252(e.StoredName));
    }
  }
  return entries;
}

void MarkToRun(std::vector<TPackEntry>& entries, const std::string& name) {
  const std::string stored = StoredNameOf(RelativeForm(name));
  for (TPackEntry& e : entries) {
    if (e.StoredName == stored) {
      e.RunAfterExtract = true;
      return;
    }
  }
  throw EPackError("--run names no packed file: " + name);
}

}  // namespace sdf::tools
