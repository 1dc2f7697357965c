// The setup program of the end-to-end setup package: started after extraction, it leaves
// "marker.txt" beside itself naming the path it ran from, so the script can tell that it was
// started, and from where.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  char marker[MAX_PATH + 16];
  lstrcpyA(marker, path);
  char* slash = marker;
  for (char* p = marker; *p; ++p) {
    if (*p == '\\') slash = p + 1;
  }
  lstrcpyA(slash, "marker.txt");
  const HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, path, length, &written, nullptr);
  CloseHandle(file);
  return ok && written == length ? 0 : 1;
}
