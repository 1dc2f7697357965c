// The one failure type of the package and extraction layers and the tools above them.
//
// A kind, for callers that decide by it (the window shows one box for all; sdfx maps kinds to
// its exit codes in one table), a detail text for people ("damaged package: name length out
// of range", "disk full writing docs\a.txt"), and the system's own error code when the failure
// came from the platform (errno or GetLastError; 0 otherwise; the signal's number for an
// interruption). The cipher's and the inflation's own exceptions (EAESError,
// EDecompressionError) keep their texts; the layers above turn them into a Damaged failure.
#pragma once

#include <stdexcept>
#include <string>

namespace sdf {

enum class FailureKind {
  Usage,            // a command line the tool cannot follow
  Io,               // a file that cannot be read, created, written or renamed
  DiskFull,         // the disk took fewer bytes than given, for want of space
  WrongPassword,
  Damaged,          // the package or one entry of it is damaged
  Unsafe,           // an entry that would write outside the destination or over another entry
  Exists,           // an output file that is already there
  Cancelled,
  Interrupted,      // a signal; the system code is its number
  NotAPackage,
  SignatureBroken,  // a signature that does not match, or whose signer is not trusted
  NotSigned,
};

class EFailure : public std::runtime_error {
 public:
  EFailure(FailureKind kind, const std::string& detail, int systemCode = 0)
      : std::runtime_error(detail), kind_(kind), systemCode_(systemCode) {}
  FailureKind Kind() const { return kind_; }
  std::string Detail() const { return what(); }
  int SystemCode() const { return systemCode_; }

 private:
  FailureKind kind_;
  int systemCode_;
};

// A damaged package, as the readers report it: "damaged package: " + what.
inline EFailure PackageDamage(const std::string& what) {
  return EFailure(FailureKind::Damaged, "damaged package: " + what);
}

}  // namespace sdf
