// What the maker remembers for the user between runs: everything the window sets but the
// files, the password, the acceptance of a weak one (asked anew for each package) and the
// output. Kept as "Name=value" lines; texts are Windows-1252 as the
// window shows them, paths as the system spells them.
#pragma once

#include <string>

namespace sdf::maker {

struct TMakerSettings {
  bool English = false;  // the recipient's window in English, else German
  std::string LinkCaption, LinkUrl, Notice;
  std::string Description;  // a .rtf or text file
  std::string Picture;      // a PNG, JPEG or BMP file
  bool Setup = false;
  std::string RunFile;      // the packed file to start after extraction
};

// The settings in a file; the defaults for a file that is missing or unreadable, and for each
// line that names nothing known.
TMakerSettings LoadSettings(const std::string& file);
// Writes them under a temporary name and renames it, so that a crash keeps the old ones; makes
// the file's folder. False when it could not.
bool SaveSettings(const std::string& file, const TMakerSettings& settings);

}  // namespace sdf::maker
