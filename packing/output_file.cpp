/*
 * Takes an output from its name to its final rename. TOutputPlace splits the path, opens the
 * folder and refuses an occupied name early; TSideFile then creates, closes and either renames or
 * removes its file through that same open folder. A side file keeps only a reference to its place,
 * so the place must outlive it.
 */
#include "packing/output_file.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "os/error.h"
#include "os/native_path.h"
#include "package/failure.h"

namespace sdf::tools {
namespace {

std::string RandomHex() {
  static thread_local std::mt19937_64 random(std::random_device{}());
  // Sixteen hex digits, zero-padded, and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
  return text;
}

}  // namespace

TOutputPlace::TOutputPlace(const std::string& output, bool overwrite)
    : output_(output), overwrite_(overwrite) {
  const std::filesystem::path path = std::filesystem::u8path(output);
  const std::string nativeName = path.filename().u8string();
  // A bare name such as "out.exe" has no parent path, so the current folder stands in for it.
  const std::string nativeFolder = path.has_parent_path() ? path.parent_path().u8string() : ".";
  std::string folderPath;
  if (nativeName.empty() || nativeName == "." || nativeName == ".." ||
      !os::ProgramPathOfNative(nativeFolder, folderPath) ||
      !os::ProgramPathOfNative(nativeName, name_)) {
    throw EFailure(FailureKind::Io, "cannot write " + output + ": not a file name");
  }
  folder_ = os::Folder::Open(folderPath);
  if (!folder_.IsOpen()) {
    const int code = os::LastErrorCode();
    throw EFailure(FailureKind::Io, "cannot open the folder of " + output + ": " + os::ErrorText(code),
                   code);
  }
  switch (folder_.Look(name_)) {
    case os::NameKind::None:
      return;
    case os::NameKind::Folder:
      throw EFailure(FailureKind::Exists, "a folder stands at " + output);
    // Whatever is neither absent nor a folder lands here, links included. With overwrite set it is
    // left alone until the rename.
    default:
      if (!overwrite_) {
        throw EFailure(FailureKind::Exists, output + " exists (--overwrite replaces it)");
      }
  }
}

TSideFile::TSideFile(const TOutputPlace& place, const char* role) : place_(place) {
  int code = 0;
  // A name that stands already is someone else's: the next one is tried.
  for (int attempt = 0; attempt < 16 && handle_ == os::kInvalidHandle; ++attempt) {
    name_ = ".sdfpack-" + RandomHex() + "." + role;
    handle_ = place_.Folder().CreateNew(name_);
    // Read before Look, which makes system calls of its own and could replace the code that the
    // error below reports.
    code = os::LastErrorCode();
    // If creation failed though nothing stands at the name, a clash was not the cause and another
    // name would hardly help, so the loop ends before its 16 attempts.
    if (handle_ == os::kInvalidHandle && place_.Folder().Look(name_) == os::NameKind::None) break;
  }
  if (handle_ == os::kInvalidHandle) {
    name_.clear();
    throw EFailure(FailureKind::Io,
                   "cannot create a file beside " + place_.Output() + ": " + os::ErrorText(code),
                   code);
  }
}

TSideFile::TSideFile(const TOutputPlace& place, const char* role, TNameOnly) : place_(place) {
  // No handle is opened here, yet the destructor still removes whatever another program has made
  // under this name.
  do {
    name_ = ".sdfpack-" + RandomHex() + "." + role;
  } while (place_.Folder().Look(name_) != os::NameKind::None);
}

TSideFile::~TSideFile() {
  // Closed first, because Windows may refuse to remove a file that is still open.
  Close();
  if (!placed_ && !name_.empty()) place_.Folder().Remove(name_);
}

std::string TSideFile::NativePath() const {
  return os::NativeText(place_.Folder().Path() + name_);
}

void TSideFile::Close() {
  os::FileClose(handle_);
  // Reset so that the destructor's Close, after an earlier one, does not close a stale handle
  // value.
  handle_ = os::kInvalidHandle;
}

void TSideFile::BecomeOutput() {
  Close();
  if (!place_.Folder().Rename(name_, place_.Name(), place_.Overwrite())) {
    const int code = os::LastErrorCode();
    // The name was free when the place was made, so something standing there now is reported as
    // Exists and not as a general write failure.
    if (!place_.Overwrite() && place_.Folder().Look(place_.Name()) != os::NameKind::None) {
      throw EFailure(FailureKind::Exists, place_.Output() + " appeared while packing (--overwrite replaces it)",
                     code);
    }
    throw EFailure(FailureKind::Io, "cannot write " + place_.Output() + ": " + os::ErrorText(code),
                   code);
  }
  // Set only after the rename succeeded; when it throws, the destructor still removes the side
  // file.
  placed_ = true;
}

}  // namespace sdf::tools
