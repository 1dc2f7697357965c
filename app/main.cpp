// The decryptor: one window over the package appended to the program's own file.
#include <memory>

#include "app/decryptor_form.h"
#include "os/system.h"
#include "toolkit/win32/win32_toolkit.h"

int main() {
  os::RestrictDllSearch();
  const std::unique_ptr<tk::Toolkit> toolkit = tk::CreateWin32Toolkit();
  sdf::TDecryptorForm form(*toolkit, os::SystemShell(), os::ModulePath());
  toolkit->RunLoop(form.Controls().MainWindow);
  return form.ExitCode();
}
