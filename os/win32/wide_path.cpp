#include "os/win32/wide_path.h"

#include <algorithm>
#include <climits>

#include "os/internal/native_prefix.h"

namespace os {
namespace {

// The system's limit, and the shortest path a plain call may refuse (CreateDirectory leaves
// room for an 8.3 name).
constexpr int kPathCapacity = 32767;
constexpr int kPlainLimit = MAX_PATH - 12;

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
  LongForm();
}

void WidePath::LimitToPath() {
  if (length_ >= kPathCapacity) Clear();
}

void WidePath::LongForm() {
  LimitToPath();
  if (length_ < kPlainLimit || (text_[0] == L'\\' && text_[1] == L'\\' && (text_[2] == L'?' || text_[2] == L'.'))) {
    return;
  }
  FullForm();
}

void WidePath::FullForm() {
  // The long form is taken as it is written: '/', "." and ".." are resolved first.
  const DWORD size = GetFullPathNameW(text_.data(), 0, nullptr, nullptr);
  std::vector<wchar_t> full(size + 8);
  const DWORD length = size == 0 ? 0 : GetFullPathNameW(text_.data(), size, full.data() + 8, nullptr);
  if (length == 0 || length >= size) {
    Clear();
    return;
  }
  // "\\server\share\..." becomes "\\?\UNC\server\share\...", "C:\..." "\\?\C:\...".
  const bool unc = full[8] == L'\\' && full[9] == L'\\';
  const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  const int prefixLength = unc ? 7 : 4;
  const int from = unc ? 8 + 1 - prefixLength : 8 - prefixLength;
  std::copy(prefix, prefix + prefixLength, full.data() + from);
  text_.assign(full.begin() + from, full.begin() + 8 + length + 1);
  length_ = static_cast<int>(text_.size()) - 1;
  LimitToPath();
}

bool WidePath::AppendBytes(const char* bytes, std::size_t size, UINT codePage, DWORD flags) {
  if (size == 0) return true;
  const int count = size > static_cast<std::size_t>(kPathCapacity)
                        ? 0
                        : MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(size), nullptr, 0);
  if (count <= 0 || length_ + count >= kPathCapacity) {
    Clear();
    return false;
  }
  text_.resize(static_cast<std::size_t>(length_ + count + 1));
  MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(size), text_.data() + length_, count);
  length_ += count;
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
  text_.resize(static_cast<std::size_t>(length_ + added + 1));
  std::copy(text, text + added + 1, text_.data() + length_);
  length_ += added;
  LongForm();
  return length_ > 0;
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
