// SystemShell on POSIX: the desktop's opener, xdg-open, started detached.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/posix/native_path.h"
#include "os/system.h"

namespace os {
namespace {

// The program asks Windows' shell for a folder view as explorer.exe with "/n,/e,FOLDER".
constexpr char kFolderViewParameters[] = "/n,/e,";

bool IsFolderView(const std::string& file, const std::string& parameters) {
  return TextEqualsIgnoreCase(file, "explorer.exe") &&
         parameters.compare(0, sizeof kFolderViewParameters - 1, kFolderViewParameters) == 0;
}

class XdgShell : public Shell {
 public:
  // Verb and show state have no xdg-open counterpart and are dropped; so are parameters,
  // except the folder of a folder view. The target goes to xdg-open as one argument, never
  // through a shell command line.
  void Execute(const std::string&, const std::string& file, const std::string& parameters,
               const std::string& folder, int) override {
    const std::string target = NativePath(
        IsFolderView(file, parameters) ? parameters.substr(sizeof kFolderViewParameters - 1)
                                       : file);
    const std::string workingFolder = NativePath(folder);
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};

    // Fork twice so that the opener is nobody's child here: ShellExecuteA does not wait
    // either, and no zombie is left behind. Between fork and exec only async-signal-safe calls.
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
      setsid();
      if (fork() != 0) _exit(0);
      if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(127);
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      execvp(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
};

}  // namespace

Shell& SystemShell() {
  static XdgShell shell;
  return shell;
}

}  // namespace os
