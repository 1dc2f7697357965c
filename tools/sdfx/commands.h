// sdfx's commands: a table of names and handlers, so that a command is one row and one file.
//
// Exit codes: 0 done, 1 usage or input/output error, 2 wrong password, 3 not a package or a
// damaged one, 4 signature broken or not trusted, 5 not signed.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "streams/stream.h"

namespace sdf::tools {

enum ExitCode {
  ExitOk = 0,
  ExitUsage = 1,
  ExitWrongPassword = 2,
  ExitDamaged = 3,
  ExitSignatureBroken = 4,
  ExitNotSigned = 5
};

// A failure that already knows its exit code.
class ECommandError : public std::runtime_error {
 public:
  ECommandError(int code, const std::string& what) : std::runtime_error(what), Code(code) {}
  int Code;
};

struct TCommandArgs {
  std::string File;
  std::string PasswordFile;            // empty: the terminal, or standard input
  std::string CaFile;                  // verify: the CA to check the signer's chain against
  std::vector<std::string> Operands;   // what follows FILE, for commands that take more
};

struct TCommand {
  const char* Name;
  const char* Usage;  // the arguments after the name
  const char* Summary;
  int (*Run)(const TCommandArgs& args, std::ostream& out);
};

const std::vector<TCommand>& Commands();

int InfoCommand(const TCommandArgs& args, std::ostream& out);
int ListCommand(const TCommandArgs& args, std::ostream& out);
int TestCommand(const TCommandArgs& args, std::ostream& out);
int ExtractCommand(const TCommandArgs& args, std::ostream& out);
int VerifyCommand(const TCommandArgs& args, std::ostream& out);

// The line of sdfx info about the file's signature.
void PrintSignatureLine(TStream& file, std::ostream& out);

// The whole program: parses argv, runs the command, maps every failure to its exit code with
// a message on err.
int RunSdfx(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace sdf::tools
