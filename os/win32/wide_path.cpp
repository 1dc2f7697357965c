#include "os/win32/wide_path.h"

#include <algorithm>
#include <climits>

#include "os/internal/native_prefix.h"

namespace os {
namespace {

constexpr int kPathCapacity = MAX_PATH;

// The text in codePage; false when a character has no form there.
bool BytesOf(const wchar_t* text, int length, UINT codePage, std::string& out) {
  out.clear();
  if (length == 0) return true;
  BOOL defaulted = FALSE;
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL* usedDefault = utf8 ? nullptr : &defaulted;
  const int size =
      WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, usedDefault);
  if (size <= 0 || defaulted) return false;
  out.assign(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, text, length, &out[0], size, nullptr, usedDefault);
  return !defaulted;
}

}  // namespace

WidePath::WidePath(const std::string& programPath) {
  const std::size_t prefix = NativePrefixLength(programPath);
  if (prefix == std::string::npos) return;
  if (prefix > 0 && !AppendBytes(programPath.data() + 1, prefix - 2, CP_UTF8, 0)) return;
  AppendBytes(programPath.data() + prefix, programPath.size() - prefix, CP_ACP, 0);
  LimitToPath();
}

bool WidePath::AppendBytes(const char* bytes, std::size_t size, UINT codePage, DWORD flags) {
  if (size == 0) return true;
  const int room = static_cast<int>(sizeof text_ / sizeof text_[0]) - 1 - length_;
  // With no room the call would only measure.
  const int added = room <= 0 || size > static_cast<std::size_t>(INT_MAX)
                        ? 0
                        : MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(size),
                                              text_ + length_, room);
  if (added <= 0) {
    Clear();
    return false;
  }
  length_ += added;
  text_[length_] = L'\0';
  return true;
}

bool WidePath::Append(const wchar_t* text) {
  int added = 0;
  while (text[added] != L'\0') ++added;
  if (length_ + added >= kPathCapacity) {
    Clear();
    return false;
  }
  std::copy(text, text + added + 1, text_ + length_);
  length_ += added;
  return true;
}

std::string ProgramPathOfWide(const wchar_t* path, int length) {
  if (length < 0) {
    length = 0;
    while (path[length] != L'\0') ++length;
  }
  std::string bytes;
  if (BytesOf(path, length, CP_ACP, bytes)) return bytes;
  BytesOf(path, length, CP_UTF8, bytes);
  // Native prefixes are split at '/' (os/folder_chain.h), which Windows reads as '\'.
  std::replace(bytes.begin(), bytes.end(), '\\', '/');
  return NativePrefix(bytes);
}

}  // namespace os
