#include "os/folder_chain.h"

#include <cstddef>

#include "os/system.h"

namespace os {
namespace {

// Length of the root that precedes the first creatable folder.
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && path[2] == '\\' ? 3 : 2;
  if (path.compare(0, 2, "\\\\") == 0) {
    // \\server\share: skip two elements after the leading pair.
    std::size_t end = 2;
    for (int element = 0; element < 2 && end != std::string::npos; ++element) {
      end = path.find('\\', end + (element == 0 ? 0 : 1));
    }
    return end == std::string::npos ? path.size() : end + 1;
  }
  return !path.empty() && path[0] == '\\' ? 1 : 0;
}

}  // namespace

std::vector<std::string> FolderChain(const std::string& path) {
  std::vector<std::string> chain;
  std::size_t start = RootLength(path);
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) chain.push_back(path.substr(0, end));
    start = end + 1;
  }
  return chain;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  // Every entry of a run asks for its folder; most already stand, so one look usually does.
  if (FolderExists(path)) return true;
  for (const std::string& folder : FolderChain(path)) {
    if (!FolderExists(folder)) MakeFolder(folder);
  }
  return FolderExists(path);
}

}  // namespace os
