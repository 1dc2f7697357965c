// The decryptor: one window over the package appended to the program's own file.
#include <memory>

#include "app/decryptor_form.h"
#include "os/native_path.h"
#include "os/system.h"
#include "toolkit/win32/win32_toolkit.h"

int main() {
  os::RestrictDllSearch();
  // The destination field shows paths the code page cannot spell as the system does.
  const std::unique_ptr<tk::Toolkit> toolkit =
      tk::CreateWin32Toolkit(nullptr, {&os::ShownPath, &os::ProgramPathOfNative});
  sdf::TDecryptorForm form(*toolkit, os::SystemShell(), os::ModulePath());
  toolkit->RunLoop(form.Controls().MainWindow);
  return form.ExitCode();
}
