// sdfmake.exe: the maker's window. Files named on the command line (as Explorer's Send To
// names them) are in the list when it opens; the settings are kept in the user's roaming
// application data, the decryptor travels inside the program.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "common/wide_arguments.h"
#include "maker/form.h"
#include "os/system.h"
#include "packing/decryptor.h"
#include "toolkit/win32/win32_toolkit.h"

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), size);
  out.pop_back();
  return out;
}

std::string SettingsFile() {
  PWSTR folder = nullptr;
  std::string file;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
    file = Utf8(folder) + "\\SDF\\sdfmake.txt";
  CoTaskMemFree(folder);
  return file;
}

// Explorer opens the file's folder with the file selected.
void ShowInFolder(const std::string& file) {
  const std::wstring parameters = L"/select,\"" + Wide(file) + L"\"";
  ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return {};
  const auto args = sdf::tools::WideArguments(count, words);
  LocalFree(words);
  return args ? *args : std::vector<std::string>{};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  os::RestrictDllSearch();
  const std::unique_ptr<tk::Toolkit> toolkit = tk::CreateWin32Toolkit();
  const std::unique_ptr<tk::Forms> forms = tk::CreateWin32Forms(*toolkit);
  sdf::maker::TMakerEnvironment environment;
  environment.Decryptor = [] { return sdf::tools::LoadDecryptor(""); };
  environment.SettingsFile = SettingsFile();
  environment.ShowInFolder = ShowInFolder;
  try {
    sdf::maker::TMakerForm form(*toolkit, *forms, std::move(environment), Arguments());
    form.Run();
  } catch (const std::exception& e) {
    toolkit->MessageBox(tk::kNoControl, sdf::maker::kMakerCaption, e.what(),
                        tk::mb::Ok | tk::mb::IconExclamation);
    return 1;
  }
  return 0;
}
