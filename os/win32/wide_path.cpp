#include "os/win32/wide_path.h"

#include <algorithm>
#include <cwchar>

#include "os/internal/native_prefix.h"
#include "os/native_path.h"

namespace os {
namespace {

// The system's limit, and the shortest path a plain call may refuse (CreateDirectory leaves
// room for an 8.3 name).
constexpr std::size_t kPathCapacity = 32767;
constexpr std::size_t kPlainLimit = MAX_PATH - 12;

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

WidePath WidePath::OfText(const std::string& programText) {
  WidePath wide;
  std::string::size_type at = 0;
  while (at < programText.size()) {
    const std::string::size_type open = programText.find(kNativeMark, at);
    const std::string::size_type close =
        open == std::string::npos ? open : programText.find(kNativeMark, open + 1);
    const std::string::size_type plainEnd = close == std::string::npos ? programText.size() : open;
    if (!wide.AppendBytes(programText.data() + at, plainEnd - at, CP_ACP, 0)) break;
    if (close == std::string::npos) break;
    const std::size_t start = wide.text_.size();
    if (!wide.AppendBytes(programText.data() + open + 1, close - open - 1, CP_UTF8, 0)) break;
    // A prefix's '/' was the system's '\' (ProgramPathOfWide); a command's switches are not.
    std::replace(wide.text_.begin() + static_cast<std::ptrdiff_t>(start), wide.text_.end(), L'/',
                 L'\\');
    at = close + 1;
  }
  wide.LimitToPath();
  return wide;
}

void WidePath::LimitToPath() {
  if (text_.size() >= kPathCapacity) text_.clear();
}

void WidePath::LongForm() {
  LimitToPath();
  if (text_.size() < kPlainLimit ||
      (text_[0] == L'\\' && text_[1] == L'\\' && (text_[2] == L'?' || text_[2] == L'.'))) {
    return;
  }
  FullForm();
}

void WidePath::FullForm() {
  // The long form is taken as it is written: '/', "." and ".." are resolved first.
  const DWORD size = GetFullPathNameW(text_.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = size == 0 ? 0 : GetFullPathNameW(text_.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    text_.clear();
    return;
  }
  full.resize(length);
  // "\\server\share\..." becomes "\\?\UNC\server\share\...", "C:\..." "\\?\C:\...".
  const bool unc = full[0] == L'\\' && full[1] == L'\\';
  text_ = unc ? L"\\\\?\\UNC" + full.substr(1) : L"\\\\?\\" + full;
  LimitToPath();
}

bool WidePath::AppendBytes(const char* bytes, std::size_t size, UINT codePage, DWORD flags) {
  if (size == 0) return true;
  const int count = size > kPathCapacity
                        ? 0
                        : MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(size), nullptr, 0);
  if (count <= 0 || text_.size() + count >= kPathCapacity) {
    text_.clear();
    return false;
  }
  const std::size_t at = text_.size();
  text_.resize(at + static_cast<std::size_t>(count));
  MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(size), &text_[at], count);
  return true;
}

bool WidePath::Append(const wchar_t* text) {
  text_ += text;
  LongForm();
  return !text_.empty();
}

void WidePath::TrimSeparators() {
  while (text_.size() > 3 && (text_.back() == L'\\' || text_.back() == L'/')) text_.pop_back();
}

// Here rather than with the tools' way in: the decryptor's destination field shows it.
std::string ShownPath(const std::string& programPath) {
  // The characters a call would be given, a prefix's separators the system's.
  const WidePath wide = WidePath::OfText(programPath);
  std::string shown;
  BytesOf(wide.Get(), static_cast<int>(std::wcslen(wide.Get())), CP_UTF8, shown);
  return shown;
}

std::string ProgramPathOfWide(const wchar_t* path, int length) {
  if (length < 0) length = static_cast<int>(std::wcslen(path));
  std::string bytes;
  if (BytesOf(path, length, CP_ACP, bytes)) return bytes;
  BytesOf(path, length, CP_UTF8, bytes);
  // Native prefixes are split at '/' (os/folder_chain.h), which Windows reads as '\'.
  std::replace(bytes.begin(), bytes.end(), '\\', '/');
  return NativePrefix(bytes);
}

}  // namespace os
