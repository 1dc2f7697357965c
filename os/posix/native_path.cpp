/*
 * Converts between program paths and POSIX paths. NativePath copies a prefix's bytes and
 * translates only what follows; ProgramPathOfNative goes the other way and picks the plain form
 * only when translating it back gives the same bytes. ShownPath and ProgramPath are built on these
 * two.
 */
#include "os/posix/native_path.h"

#include <algorithm>

#include "os/native_path.h"
#include "os/internal/native_prefix.h"
#include "os/text_1252.h"

namespace os {

namespace {

// UTF-8 sequences hold no byte below 0x80, so the replacement touches only real backslashes.
std::string Translated(const std::string& programPath) {
  std::string path = Utf8FromWindows1252(programPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string PlainProgramPath(const std::string& nativePath) {
  std::string path = Windows1252FromUtf8Lossy(nativePath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

std::string NativePath(const std::string& programPath) {
  std::string native, rest;
  switch (SplitNativePrefix(programPath, native, rest)) {
    case PrefixKind::None:
      return Translated(programPath);
    case PrefixKind::Native:
      return native + Translated(rest);
    case PrefixKind::Malformed:
      break;
  }
  return {};
}

bool ProgramPathOfNative(const std::string& nativePath, std::string& programPath) {
  // A mark inside the path would close the prefix early.
  if (nativePath.find(kNativeMark) != std::string::npos) return false;
  // A name with a backslash, a byte that is no UTF-8 or a character outside Windows-1252
  // comes back as another name from the plain translation.
  const std::string plain = PlainProgramPath(nativePath);
  // The name a\b comes back as a/b, so it is carried in a prefix.
  programPath = Translated(plain) == nativePath ? plain : NativePrefix(nativePath);
  return true;
}

std::string ShownPath(const std::string& programPath) { return NativePath(programPath); }

std::string ProgramPath(const std::string& nativePath) {
  std::string path;
  return ProgramPathOfNative(nativePath, path) ? path : PlainProgramPath(nativePath);
}

}  // namespace os
