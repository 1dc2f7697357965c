// Folders over handles: every step opens, makes or renames relative to the folder's handle
// (NtCreateFile with OBJECT_ATTRIBUTES.RootDirectory, FileRenameInformation with the folder as
// its root), and each name is opened as itself (FILE_OPEN_REPARSE_POINT), its tag checked
// before it is used as a folder. A folder swapped for a junction after it was opened therefore
// still receives what is written through its handle, and a junction that stands is refused.
// A folder is also looked up in its parent's listing (ListedAsLink), where Wine shows a Unix
// link that its opens follow.
// The documented Win32 calls take whole paths, hence the native ones.
#include "os/folder.h"

#include <windows.h>
// after windows.h
#include <winternl.h>

#include <cstring>
#include <vector>

#include "os/system.h"
#include "os/win32/reparse_tag.h"
#include "os/win32/wide_path.h"

namespace os {
namespace {

constexpr NTSTATUS kNotFound = static_cast<NTSTATUS>(0xC0000034);      // STATUS_OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003A);  // STATUS_OBJECT_PATH_NOT_FOUND
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ULONG kSynchronous = FILE_SYNCHRONOUS_IO_NONALERT;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A name inside a folder, as the native calls take it: counted UTF-16 without a terminator. A
// name the program spelling cannot hold comes as a native prefix of its own (os/native_path.h),
// which WidePath takes as UTF-8.
class NtName {
 public:
  explicit NtName(const std::string& name) : wide_(name) {
    text_.Buffer = const_cast<PWSTR>(wide_.Get());
    text_.Length = static_cast<USHORT>(std::wcslen(wide_.Get()) * sizeof(wchar_t));
    text_.MaximumLength = text_.Length;
  }
  bool Empty() const { return wide_.Empty(); }
  UNICODE_STRING* Get() { return &text_; }

 private:
  WidePath wide_;
  UNICODE_STRING text_{};
};

// The Win32 error of a native status, so that LastErrorCode tells why a step failed.
bool Failed(NTSTATUS status) {
  if (NT_SUCCESS(status)) return false;
  SetLastError(RtlNtStatusToDosError(status));
  return true;
}

// Opens (or makes, with disposition FILE_CREATE or FILE_OPEN_IF) name relative to folder,
// never following a link at it. Null on failure; status holds why.
HANDLE OpenRelative(HANDLE folder, const std::string& name, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, NTSTATUS& status) {
  NtName ntName(name);
  if (ntName.Empty()) {
    status = static_cast<NTSTATUS>(0xC0000033);  // STATUS_OBJECT_NAME_INVALID
    Failed(status);
    return nullptr;
  }
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, ntName.Get(), OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  status = NtCreateFile(&handle, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                        disposition, options | FILE_OPEN_REPARSE_POINT | kSynchronous, nullptr, 0);
  return Failed(status) ? nullptr : handle;
}

// What an open handle stands for, a link seen as itself.
NameKind KindOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = NtQueryInformationFile(handle, &io, &tag, sizeof tag,
                                                 static_cast<FILE_INFORMATION_CLASS>(35));  // FileAttributeTagInformation
  if (Failed(status)) return NameKind::Other;
  if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && ReparseTagIsLink(tag.ReparseTag)) {
    return NameKind::Link;
  }
  return (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::Folder : NameKind::File;
}

// The listing entry of one name (FileFullDirectoryInformation); for a reparse point EaSize
// holds its tag.
struct FullDirectoryEntry {
  ULONG NextEntryOffset, FileIndex;
  LARGE_INTEGER Times[4], EndOfFile, AllocationSize;
  ULONG FileAttributes, FileNameLength, EaSize;
  WCHAR FileName[MAX_PATH];
};

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID,
                                               ULONG, FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                               BOOLEAN);

// Whether folder's listing shows name as a link. Wine opens a Unix link as what it leads to,
// FILE_OPEN_REPARSE_POINT or not, and shows it as a reparse point only in listings. Asked on a
// handle of its own: a listing keeps the first name it was asked for.
bool ListedAsLink(HANDLE folder, const std::string& name) {
  NtName ntName(name);
  UNICODE_STRING itself{};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &itself, 0, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE listing = nullptr;
  if (ntName.Empty() || !NT_SUCCESS(NtCreateFile(&listing, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &io,
                                                 nullptr, 0, kShareAll, FILE_OPEN,
                                                 FILE_DIRECTORY_FILE | kSynchronous, nullptr, 0))) {
    return false;
  }
  FullDirectoryEntry entry;
  const NTSTATUS status = NtQueryDirectoryFile(listing, nullptr, nullptr, nullptr, &io, &entry, sizeof entry,
                                               static_cast<FILE_INFORMATION_CLASS>(2),  // FileFullDirectoryInformation
                                               TRUE, ntName.Get(), TRUE);
  CloseHandle(listing);
  return NT_SUCCESS(status) && (entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         ReparseTagIsLink(entry.EaSize);
}

// KindOf, but a folder its folder's listing shows as a link is one.
NameKind KindIn(HANDLE folder, const std::string& name, HANDLE handle) {
  const NameKind kind = KindOf(handle);
  return kind == NameKind::Folder && ListedAsLink(folder, name) ? NameKind::Link : kind;
}

}  // namespace

Folder Folder::Open(const std::string& path) {
  const std::string folder = WithBackslash(path);
  // The caller's own choice of folder: a link there is followed.
  HANDLE handle = CreateFileW(WidePath(folder).Get(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                              kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return {};
  }
  return Folder(reinterpret_cast<std::intptr_t>(handle), folder);
}

void Folder::Close() {
  if (open_) CloseHandle(Handle(handle_));
  open_ = false;
}

NameKind Folder::Look(const std::string& name) const {
  if (!open_) return NameKind::None;
  NTSTATUS status = 0;
  HANDLE handle = OpenRelative(Handle(handle_), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                               FILE_OPEN, 0, status);
  if (handle == nullptr) {
    return status == kNotFound || status == kPathNotFound ? NameKind::None : NameKind::Other;
  }
  const NameKind kind = KindIn(Handle(handle_), name, handle);
  CloseHandle(handle);
  return kind;
}

Folder Folder::Child(const std::string& name, bool create) const {
  if (!open_) return {};
  // Another run may make it in between: FILE_OPEN_IF then opens it like any folder that stands.
  NTSTATUS status = 0;
  HANDLE handle = OpenRelative(Handle(handle_), name, kFolderAccess, kShareAll,
                               create ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE, status);
  if (handle == nullptr) return {};
  if (KindIn(Handle(handle_), name, handle) != NameKind::Folder) {
    CloseHandle(handle);
    return {};
  }
  return Folder(reinterpret_cast<std::intptr_t>(handle), path_ + name + '\\');
}

FileHandle Folder::CreateNew(const std::string& name) const {
  if (!open_) return kInvalidHandle;
  NTSTATUS status = 0;
  HANDLE handle = OpenRelative(Handle(handle_), name, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, 0,
                               FILE_CREATE, FILE_NON_DIRECTORY_FILE, status);
  return handle == nullptr ? kInvalidHandle : reinterpret_cast<FileHandle>(handle);
}

bool Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
  if (!open_) return false;
  NTSTATUS status = 0;
  HANDLE file = OpenRelative(Handle(handle_), from, DELETE | SYNCHRONIZE, kShareAll, FILE_OPEN, 0, status);
  if (file == nullptr) return false;
  const NtName target(to);
  const UNICODE_STRING& text = *const_cast<NtName&>(target).Get();
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + text.Length);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = Handle(handle_);  // the name is the folder's, whatever its path now
  rename->FileNameLength = text.Length;
  std::memcpy(rename->FileName, text.Buffer, text.Length);
  IO_STATUS_BLOCK io{};
  status = target.Empty() ? static_cast<NTSTATUS>(0xC0000033)
                          : NtSetInformationFile(file, &io, rename, static_cast<ULONG>(buffer.size()),
                                                 static_cast<FILE_INFORMATION_CLASS>(10));  // FileRenameInformation
  CloseHandle(file);
  return !Failed(status);
}

bool Folder::Remove(const std::string& name) const {
  if (!open_) return false;
  NTSTATUS status = 0;
  HANDLE file = OpenRelative(Handle(handle_), name, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                             FILE_OPEN, 0, status);
  if (file == nullptr) return false;
  // A file or a link as itself, never a folder.
  bool removed = false;
  if (KindOf(file) != NameKind::Folder) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    IO_STATUS_BLOCK io{};
    removed = !Failed(NtSetInformationFile(file, &io, &disposition, sizeof disposition,
                                           static_cast<FILE_INFORMATION_CLASS>(13)));  // FileDispositionInformation
  } else {
    SetLastError(ERROR_ACCESS_DENIED);  // what DeleteFile answers for a folder
  }
  CloseHandle(file);
  return removed;
}

}  // namespace os
