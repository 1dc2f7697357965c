#include "tools/sdfx/commands.h"

#include "package/failure.h"
#include "tools/common/password_input.h"
#include "tools/common/shown_text.h"

namespace sdf::tools {

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> table = {
      {"info", "FILE", "the package's kind, design, texts and sizes (no password)", InfoCommand},
      {"list", "[--password-file F] FILE", "each entry's name, sizes, packing and run mark",
       ListCommand},
      {"test", "[--password-file F] FILE", "decrypt and inflate every entry, writing nothing",
       TestCommand},
      {"extract",
       "[--password-file F] FILE -o DIR [--overwrite] [--no-space-check] [--threads N]",
       "write every entry under DIR (existing files are kept unless --overwrite; the stated\n"
       "      sizes must fit in DIR's free space unless --no-space-check; small entries are\n"
       "      written by N threads, 4 by default)",
       ExtractCommand},
      {"verify", "FILE [--ca CA.pem]",
       "check the file's Authenticode signature, and with --ca the signer's chain",
       VerifyCommand},
  };
  return table;
}

namespace {

void PrintUsage(std::ostream& err) {
  err << "usage: sdfx COMMAND [options] FILE\n";
  for (const TCommand& c : Commands()) {
    err << "  sdfx " << c.Name << " " << c.Usage << "\n      " << c.Summary << "\n";
  }
  err << "The password comes from --password-file, the terminal, or standard input.\n"
      << ExitCodeHelp();
}

TCommandArgs ParseArgs(int argc, char** argv) {
  TCommandArgs args;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password-file") {
      if (i + 1 >= argc) throw EFailure(FailureKind::Usage, "--password-file needs a value");
      args.PasswordFile = argv[++i];
    } else if (arg == "--ca") {
      if (i + 1 >= argc) throw EFailure(FailureKind::Usage, "--ca needs a value");
      args.CaFile = argv[++i];
    } else if (args.File.empty()) {
      args.File = arg;
    } else {
      args.Operands.push_back(arg);
    }
  }
  if (args.File.empty()) throw EFailure(FailureKind::Usage, "no FILE given");
  return args;
}

}  // namespace

int RunSdfx(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    PrintUsage(err);
    return ExitUsage;
  }
  const std::string name = argv[1];
  for (const TCommand& command : Commands()) {
    if (name != command.Name) continue;
    auto fail = [&err](int code, const std::string& message) {
      // Messages quote stored names and package texts.
      err << "sdfx: " << EscapeControls(message) << "\n";
      return code;
    };
    try {
      return command.Run(ParseArgs(argc, argv), out);
    } catch (const EFailure& e) {
      if (e.Kind() == FailureKind::Usage && argc < 3) PrintUsage(err);
      return fail(ExitCodeOf(e), e.what());
    } catch (const std::exception& e) {
      return fail(ExitUsage, e.what());
    }
  }
  if (name != "-h" && name != "--help") err << "sdfx: unknown command " << name << "\n";
  PrintUsage(err);
  return name == "-h" || name == "--help" ? ExitOk : ExitUsage;
}

}  // namespace sdf::tools
