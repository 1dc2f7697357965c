/*
 * Turns sdfx's argument list into one handler call and the outcome into an exit code. RunSdfx
 * finds the row for argv[1], ParseArgs reads the remaining arguments by that row's options and
 * operand limits, and the handler gets the resulting TCommandArgs. Parsing and handlers report
 * trouble by throwing, and RunSdfx turns what it catches into a message on err and a code. The
 * usage text comes from the same table as the parsing, so a new row shows up in both.
 */
#include "tools/sdfx/commands.h"

#include "common/password_input.h"
#include "common/shown_text.h"
#include "package/failure.h"
#include "streams/stream.h"

namespace sdf::tools {

// Built on the first call and kept until the program ends, so references to its rows stay valid.
// The two closing numbers of a row are MinOperands and MaxOperands, which do not count FILE; a row
// without them, such as list, takes none.
const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> table = {
      {"info", "FILE", "the package's kind, design, texts and sizes (no password)", InfoCommand,
       {}, 0, 0},
      {"list", "[--json] [--password-file F] FILE",
       "each entry's name, sizes, packing and run mark, and the totals (--json: for scripts)",
       ListCommand, {"--json"}},
      {"test", "[--password-file F] FILE", "decrypt and inflate every entry, writing nothing",
       TestCommand, {}, 0, 0},
      {"extract",
       "[--password-file F] FILE [NAME|PATTERN...] [-o DIR] [--overwrite|--skip-existing]\n"
       "      [--no-space-check] [--threads N]",
       "write every entry, or the named ones, under DIR (by default the current folder;\n"
       "      existing files refuse the run unless --overwrite replaces or --skip-existing\n"
       "      keeps them; what will be written must fit\n"
       "      in DIR's free space unless --no-space-check; small entries are written by N\n"
       "      threads, 4 by default)",
       ExtractCommand,
       {"-o|--output=DIR", "--overwrite", "--skip-existing", "--no-space-check", "--threads=N"}, 0,
       -1},
      {"cat", "[--password-file F] FILE NAME", "write one entry's bytes to standard output",
       CatCommand, {}, 1, 1},
      {"verify", "FILE [--ca CA.pem]",
       "check the file's Authenticode signature, and with --ca the signer's chain",
       VerifyCommand, {"--ca=FILE"}, 0, 0},
  };
  return table;
}

namespace {

const char kNaming[] =
    "An entry is named by its path below the destination (d/b.txt) or as list prints it\n"
    "(C:\\d\\b.txt), a folder's name (d or d/) names everything below it; *, ? and [...]\n"
    "make a pattern, '*' crossing folders.\n"
    "The password comes from --password-file, the terminal (asked before anything is\n"
    "printed), or standard input; '$$' stands for '$' and '$hh' for a byte, as in the window.\n";

void PrintUsage(std::ostream& to) {
  to << "usage: sdfx COMMAND [options] FILE\n";
  for (const TCommand& c : Commands()) {
    to << "  sdfx " << c.Name << " " << c.Usage << "\n      " << c.Summary << "\n";
  }
  to << "  sdfx --help | --version\n" << kNaming << ExitCodeHelp();
}

// The option of command that arg names, with its long name and whether it takes a value.
bool FindOption(const TCommand& command, const std::string& arg, std::string& longName,
                bool& takesValue) {
  // Every command takes --password-file, so that scripts may pass it to any (info and verify
  // need none and ignore it).
  std::vector<std::string> known{kPasswordFileOption};
  known.insert(known.end(), command.Options.begin(), command.Options.end());
  for (std::string pattern : known) {
    // A '=' in the pattern means the option takes a value; the text from there on is cut off
    // before comparing. "-o|--output=DIR" becomes "-o|--output".
    const std::size_t equals = pattern.find('=');
    takesValue = equals != std::string::npos;
    pattern = pattern.substr(0, equals);
    for (std::size_t start = 0;;) {
      const std::size_t bar = pattern.find('|', start);
      // Compares one spelling between bars. For "-o|--output" the first round has start 0 and bar
      // 2 and tests "-o", the second starts at 3 and tests "--output". Without a further bar the
      // length is huge and substr stops at the end.
      if (pattern.substr(start, bar - start) == arg) {
        // The spelling after the last bar is the key in Options, so "-o" is stored as "--output"
        // and handlers look up one name. With no bar, rfind gives npos, npos + 1 wraps to 0 and
        // the whole pattern is the name.
        longName = pattern.substr(pattern.rfind('|') + 1);
        return true;
      }
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return false;
}

TCommandArgs ParseArgs(const TCommand& command, int argc, char** argv) {
  TCommandArgs args;
  std::vector<std::string> words;
  bool optionsEnded = false;
  // Starts at 2, since argv[0] is the program and argv[1] the command.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string name;
    bool takesValue = false;
    // An empty argument or a lone "-" counts as a word, as does everything after "--", which lets
    // an entry name begin with '-'. Options and words may be mixed in any order.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (FindOption(command, arg, name, takesValue)) {
      if (takesValue && i + 1 >= argc) throw EFailure(FailureKind::Usage, arg + " needs a value");
      // The value is the next argument, taken even when it begins with '-'; ++i keeps it from
      // being read again as a word. An option given twice keeps its last value.
      args.Options[name] = takesValue ? argv[++i] : "";
    } else {
      throw EFailure(FailureKind::Usage, "unknown option " + arg + " for sdfx " + command.Name);
    }
  }
  if (words.empty()) throw EFailure(FailureKind::Usage, "no FILE given");
  args.File = words.front();
  args.Operands.assign(words.begin() + 1, words.end());
  const int operands = static_cast<int>(args.Operands.size());
  // A negative maximum turns the check off. Otherwise the index MaxOperands is the first surplus
  // operand: "sdfx cat F a b" has two operands against a maximum of 1, and the message names
  // Operands[1], "b".
  if (command.MaxOperands >= 0 && operands > command.MaxOperands) {
    throw EFailure(FailureKind::Usage, "unexpected argument " + args.Operands[command.MaxOperands] +
                                       " for sdfx " + command.Name);
  }
  if (operands < command.MinOperands) {
    throw EFailure(FailureKind::Usage, std::string("sdfx ") + command.Name + " needs " + command.Usage);
  }
  auto password = args.Options.find("--password-file");
  if (password != args.Options.end()) args.PasswordFile = password->second;
  auto ca = args.Options.find("--ca");
  if (ca != args.Options.end()) args.CaFile = ca->second;
  return args;
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

}  // namespace

int RunSdfx(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    PrintUsage(err);
    return ExitUsage;
  }
  const std::string name = argv[1];
  if (IsHelp(name)) {
    PrintUsage(out);
    return ExitOk;
  }
  if (name == "--version") {
    out << "sdfx " SDF_VERSION "\n";
    return ExitOk;
  }
  for (const TCommand& command : Commands()) {
    if (name != command.Name) continue;
    // Looked for before ParseArgs runs, so help is given even when FILE is absent or other
    // arguments are wrong.
    for (int i = 2; i < argc; ++i) {
      if (IsHelp(argv[i])) {
        out << "usage: sdfx " << command.Name << " " << command.Usage << "\n  " << command.Summary
            << "\n" << kNaming << ExitCodeHelp();
        return ExitOk;
      }
    }
    auto fail = [&err](int code, const std::string& message) {
      // Messages quote stored names and package texts.
      err << "sdfx: " << EscapeControls(message) << "\n";
      return code;
    };
    // ParseArgs runs inside the try as well, so its usage failures get their message and code in
    // the same way as the handler's own.
    try {
      return command.Run(ParseArgs(command, argc, argv), out);
    } catch (const EFailure& e) {
      // With argc below 3 there was nothing after the command name, so the general usage is
      // printed ahead of the "no FILE given" message.
      if (e.Kind() == FailureKind::Usage && argc < 3) PrintUsage(err);
      return fail(ExitCodeOf(e), e.what());
    } catch (const EReadError& e) {
      // The system's reason, never taken for damage: what could not be read is not known.
      return fail(ExitCodeOf(EFailure(FailureKind::Io, e.what(), e.SystemCode())),
                  std::string("cannot read the package: ") + e.what());
    } catch (const std::exception& e) {
      // Handlers are tried in order, so this general one has to stay last or it would take the
      // exceptions that have their own codes above.
      return fail(ExitUsage, e.what());
    }
  }
  err << "sdfx: unknown command " << name << "\n(sdfx --help tells the commands)\n";
  return ExitUsage;
}

}  // namespace sdf::tools
