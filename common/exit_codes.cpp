/*
 * Translates the kind of a failure into the exit status of the process, and holds the help text
 * that lists the same numbers. The text is written by hand, so a changed code has to be changed
 * there too.
 */
#include "common/exit_codes.h"

namespace sdf::tools {

int ExitCodeOf(const EFailure& failure) {
  switch (failure.Kind()) {
    case FailureKind::WrongPassword:
      return ExitWrongPassword;
    case FailureKind::Damaged:
    case FailureKind::Unsafe:
      return ExitDamaged;
    case FailureKind::SignatureBroken:
      return ExitSignatureBroken;
    case FailureKind::NotSigned:
      return ExitNotSigned;
    case FailureKind::NotAPackage:
      return ExitNotAPackage;
    case FailureKind::Interrupted:
      // The system code is the signal's number here: SIGTERM, 15, gives 143.
      return 128 + failure.SystemCode();
    // The same 130 that SIGINT gives (128 + 2).
    case FailureKind::Cancelled:
      return ExitInterrupt;
    // Spelled out instead of a default, so that a compiler can warn when a new kind is not
    // handled.
    case FailureKind::Usage:
    case FailureKind::Io:
    case FailureKind::DiskFull:
    case FailureKind::Exists:
      break;
  }
  return ExitUsage;
}

const char* ExitCodeHelp() {
  return "Exit codes:\n"
         "  0    done\n"
         "  1    usage or input/output error (a full disk included), existing output files\n"
         "  2    wrong password\n"
         "  3    damaged package or unsafe entry\n"
         "  4    signature broken or not trusted\n"
         "  5    not signed\n"
         "  6    not a package\n"
         "  129  interrupted by SIGHUP, 130 by SIGINT, 143 by SIGTERM\n";
}

}  // namespace sdf::tools
