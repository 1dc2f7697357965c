// sdfx's commands: a table of names and handlers, so that a command is one row and one file.
//
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/exit_codes.h"
#include "package/failure.h"
#include "streams/stream.h"

namespace sdf::tools {

struct TCommandArgs {
  std::string File;
  std::string PasswordFile;            // empty: the terminal, or standard input
  std::string CaFile;                  // verify: the CA to check the signer's chain against
  std::vector<std::string> Operands;   // what follows FILE: entry names and patterns
  std::map<std::string, std::string> Options;  // by their long names; a flag's value is empty

  bool Has(const std::string& option) const { return Options.count(option) != 0; }
};

struct TCommand {
  const char* Name;
  const char* Usage;  // the arguments after the name
  const char* Summary;
  int (*Run)(const TCommandArgs& args, std::ostream& out);
  // The options beyond --password-file: "--json", "-o|--output=DIR" (a value, named after
  // '='; DIR and FILE complete to folders and files).
  std::vector<const char*> Options;
  int MinOperands = 0, MaxOperands = 0;  // MaxOperands -1: any number
};

const std::vector<TCommand>& Commands();
// The option every command takes, in the same spelling.
constexpr const char* kPasswordFileOption = "--password-file=FILE";

int InfoCommand(const TCommandArgs& args, std::ostream& out);
int ListCommand(const TCommandArgs& args, std::ostream& out);
int TestCommand(const TCommandArgs& args, std::ostream& out);
int ExtractCommand(const TCommandArgs& args, std::ostream& out);
int VerifyCommand(const TCommandArgs& args, std::ostream& out);
int CatCommand(const TCommandArgs& args, std::ostream& out);

// The line of sdfx info about the file's signature.
void PrintSignatureLine(TStream& file, const std::string& path, std::ostream& out);

// The whole program: parses argv, runs the command, maps every failure to its exit code with
// a message on err.
int RunSdfx(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace sdf::tools
