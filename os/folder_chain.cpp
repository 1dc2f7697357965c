#include "os/folder_chain.h"

#include <cstddef>

#include "os/internal/native_prefix.h"
#include "os/system.h"

namespace os {
namespace {

// Length of the root that precedes the first creatable folder, separator as the path's.
std::size_t RootLength(const std::string& path, char separator) {
  if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && path[2] == separator ? 3 : 2;
  if (path.size() >= 2 && path[0] == separator && path[1] == separator) {
    // \\server\share: skip two elements after the leading pair.
    std::size_t end = 2;
    for (int element = 0; element < 2 && end != std::string::npos; ++element) {
      end = path.find(separator, end + (element == 0 ? 0 : 1));
    }
    return end == std::string::npos ? path.size() : end + 1;
  }
  return !path.empty() && path[0] == separator ? 1 : 0;
}

// Appends head + (text up to each separator after start, and the whole text) + tail.
void AddElements(std::vector<std::string>& chain, const std::string& text, char separator,
                 std::size_t start, const std::string& head, const std::string& tail) {
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) chain.push_back(head + text.substr(0, end) + tail);
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> FolderChain(const std::string& path) {
  std::vector<std::string> chain;
  std::string native, rest;
  switch (SplitNativePrefix(path, native, rest)) {
    case PrefixKind::None:
      AddElements(chain, path, '\\', RootLength(path, '\\'), {}, {});
      break;
    case PrefixKind::Native: {
      // A native prefix is split at '/', the separator of both systems (os/native_path.h),
      // and keeps its roots: "/", "C:/", "//server/share/".
      const std::string mark(1, kNativeMark);
      AddElements(chain, native, '/', RootLength(native, '/'), mark, mark);
      AddElements(chain, rest, '\\', 0, NativePrefix(native), {});
      break;
    }
    case PrefixKind::Malformed:
      break;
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
