/*
 * Keeps the chosen paths with their sizes and derives list rows, totals and a suggested output
 * name from them. Paths stay UTF-8 in files_ and become Windows-1252 only in the rows. A folder is
 * counted once, when Add takes it in, so the totals do not follow later changes on disk. Rows keep
 * the order of files_, which lets Remove take row numbers.
 */
#include "maker/file_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "os/folder_listing.h"
#include "os/text_1252.h"

namespace sdf::maker {

namespace fs = std::filesystem;

namespace {

// Two spellings of one path (a trailing separator, "." steps) are one entry.
std::string Normal(const std::string& path) {
  fs::path p = fs::u8path(path).lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p.u8string();
}

// Adds the files below folder to file's count and bytes, as packing walks it: a link to a
// file counts, a link to a folder is not walked. Through the os layer, which reads a tree of
// any depth the system holds.
void CountBelow(const fs::path& folder, TListedFile& file) {
  std::vector<os::FolderItem> items;
  // A folder that cannot be listed adds nothing, and the walk goes on with its siblings.
  if (!os::ListFolder(folder.u8string(), items)) return;
  for (const os::FolderItem& item : items) {
    const fs::path path = folder / fs::u8path(item.Name);
    if (item.Kind == os::NameKind::Folder) {
      CountBelow(path, file);
      continue;
    }
    os::PathFacts facts;
    if (!os::LookAt(path.u8string(), facts) || facts.Kind != os::NameKind::File) continue;
    file.Bytes += facts.Size;
    ++file.Files;
  }
}

}  // namespace

std::vector<std::string> TFileList::Add(const std::vector<std::string>& paths) {
  std::vector<std::string> missing;
  for (const std::string& given : paths) {
    const std::string path = Normal(given);
    // files_ grows inside this loop, so a path given twice in one call is also added once.
    const bool listed = std::any_of(files_.begin(), files_.end(),
                                    [&](const TListedFile& f) { return f.Path == path; });
    if (listed) continue;
    os::PathFacts facts;
    const bool stands = os::LookAt(path, facts);
    TListedFile file{path};
    if (stands && facts.Kind == os::NameKind::File) {
      file.Bytes = facts.Size;
    } else if (stands && facts.Kind == os::NameKind::Folder) {
      file.Folder = true;
      // The default of 1 suits a single file; a folder starts from 0 before the walk adds to it.
      file.Files = 0;
      CountBelow(fs::u8path(path), file);
    } else {
      missing.push_back(given);
      continue;
    }
    files_.push_back(std::move(file));
  }
  return missing;
}

void TFileList::Remove(std::vector<int> rows) {
  // Highest row first, so that an erase does not shift the rows still to go: {1, 3, 3} becomes 3,
  // 1. Without unique, the second 3 would erase the file that had just moved up into row 3.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int row : rows)
    if (row >= 0 && row < static_cast<int>(files_.size())) files_.erase(files_.begin() + row);
}

std::int64_t TFileList::TotalBytes() const {
  std::int64_t total = 0;
  for (const TListedFile& f : files_) total += f.Bytes;
  return total;
}

int TFileList::TotalFiles() const {
  int total = 0;
  for (const TListedFile& f : files_) total += f.Files;
  return total;
}

std::vector<std::vector<std::string>> TFileList::Rows() const {
  std::vector<std::vector<std::string>> rows;
  for (const TListedFile& f : files_) {
    const fs::path p = fs::u8path(f.Path);
    std::string name = os::Windows1252FromUtf8Lossy(p.filename().u8string());
    if (f.Folder) name += "\\";
    rows.push_back({name, DescribeSize(f.Bytes),
                    os::Windows1252FromUtf8Lossy(p.parent_path().u8string())});
  }
  return rows;
}

std::string TFileList::DefaultOutput() const {
  if (files_.empty()) return {};
  const fs::path first = fs::u8path(files_.front().Path);
  // A folder keeps its whole name: stem() would cut photos.2024 down to photos.
  const fs::path stem = files_.front().Folder ? first.filename() : first.stem();
  return (first.parent_path() / stem).u8string() + ".exe";
}

std::string DescribeSize(std::int64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const kUnits[] = {"KB", "MB", "GB"};
  // Dividing from 1000 on, not 1024, shows 1,024,000 bytes as 1.0 MB rather than 1000.0 KB. Larger
  // sizes stay in GB.
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1000 && unit < 2) value /= 1024, ++unit;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace sdf::maker
