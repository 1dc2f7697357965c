// SystemShell on Windows: ShellExecute, with no owner window, not waited for.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "os/system.h"
#include "os/win32/wide_path.h"

namespace os {
namespace {

class WindowsShell : public Shell {
 public:
  void Execute(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int show) override {
    // A file or folder may be a path from the system (os/native_path.h), and so may the
    // paths in the parameters (Explorer's "/n,/e,FOLDER").
    const WidePath wideParameters = WidePath::OfText(parameters), wideFolder(folder);
    ShellExecuteW(nullptr, WidePath::OfText(verb).Get(), WidePath(file).Get(),
                  parameters.empty() ? nullptr : wideParameters.Get(),
                  folder.empty() ? nullptr : wideFolder.Get(), show);
  }
};

}  // namespace

Shell& SystemShell() {
  static WindowsShell shell;
  return shell;
}

}  // namespace os
