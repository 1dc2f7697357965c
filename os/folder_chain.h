// Shared by the backends: CreateFolders over their MakeFolder, and the folders a path is
// made of, outermost first.
//
// "C:\a\b\" gives "C:\a", "C:\a\b"; "a\b" gives "a", "a\b". Roots are never listed: a drive
// ("C:", "C:\"), the root of the current drive ("\"), and a "\\server\share" prefix, which
// cannot be created as folders. Empty elements (doubled or trailing backslashes) are skipped.
#pragma once

#include <string>
#include <vector>

namespace os {

std::vector<std::string> FolderChain(const std::string& path);

// The backend's one folder at path, its parent standing; true when it was made.
bool MakeFolder(const std::string& path);


}  // namespace os
