// The exit codes of every tool, in one table: what a script may rely on.
//
//   0  done
//   1  usage or input/output error (a full disk included), an existing output file
//   2  wrong password
//   3  damaged package or unsafe entry
//   4  signature broken or not trusted
//   5  not signed
//   6  not a package
//   129, 130, 143  interrupted by SIGHUP, SIGINT, SIGTERM (128 + the signal's number)
#pragma once

#include "package/failure.h"

namespace sdf::tools {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;
constexpr int ExitWrongPassword = 2;
constexpr int ExitDamaged = 3;
constexpr int ExitSignatureBroken = 4;
constexpr int ExitNotSigned = 5;
constexpr int ExitNotAPackage = 6;
constexpr int ExitHangup = 129;
constexpr int ExitInterrupt = 130;
constexpr int ExitTerminate = 143;

// The exit code of a failure (an interruption: 128 + its signal's number).
int ExitCodeOf(const EFailure& failure);

// The table as --help prints it, one line per code, ending in a line break.
const char* ExitCodeHelp();

}  // namespace sdf::tools
