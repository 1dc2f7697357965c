// SystemShell on Windows: ShellExecuteA, with no owner window, not waited for.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "os/system.h"

namespace os {
namespace {

class WindowsShell : public Shell {
 public:
  void Execute(const std::string& verb, const std::string& file, const std::string& parameters,
               const std::string& folder, int show) override {
    ShellExecuteA(nullptr, verb.c_str(), file.c_str(),
                  parameters.empty() ? nullptr : parameters.c_str(),
                  folder.empty() ? nullptr : folder.c_str(), show);
  }
};

}  // namespace

Shell& SystemShell() {
  static WindowsShell shell;
  return shell;
}

}  // namespace os
