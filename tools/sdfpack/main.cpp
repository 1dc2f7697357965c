// sdfpack: makes a self-decrypting file from a decryptor and the files to store.
#include <iostream>
#include <string>
#include <vector>

#include "crypto/secret.h"
#include "tools/common/exit_codes.h"
#include "tools/common/password_input.h"
#include "os/text_1252.h"
#include "tools/sdfpack/inputs.h"
#include "tools/sdfpack/password_choice.h"
#include "tools/sdfpack/signing.h"
#include "tools/sdfpack/texts.h"
#include "tools/sdfpack/writer.h"

namespace {

using namespace sdf;
using namespace sdf::tools;

const char kUsage[] =
    "usage: sdfpack --decryptor EXE -o OUTPUT [options] [FILE|FOLDER]...\n"
    "  --password-file FILE   the password's first line (else the terminal, or stdin)\n"
    "  --setup                a setup package (files go to a temporary folder)\n"
    "  --run PATH             start this packed file after extraction (the last one counts)\n"
    "  --language de|en       the window's language (de)\n"
    "  --picture FILE.bmp     the window's picture\n"
    "  --description FILE     an .rtf document, or plain UTF-8 text\n"
    "  --link-url URL, --link-caption TEXT, --notice TEXT\n"
    "  --notice-file FILE     the notice's bytes as they are (Windows-1252)\n"
    "  --colors FILE          'Name = value' lines naming design colours\n"
    "Names and texts are taken in UTF-8 and stored in Windows-1252.\n";

// An empty string stands for an option that was not given; Run tests for that before it reads a
// file.
struct Options {
  std::string Decryptor, Output, Picture, Description, Colors;
  std::string LinkUrl, LinkCaption, Notice;
  bool NoticeIsRaw = false;  // from --notice-file: bytes as they are stored
  bool Setup = false;
  std::string Language = "de";
  std::vector<std::string> Run, Inputs;
  TSignOptions Sign;
  TPasswordOptions Password;
};

// Ends parsing and brings up the usage text. An empty message means that help was asked for, which
// main reports as success.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Goes through the arguments once; what no option claims becomes an input. Files are mostly read
// later in Run, but --notice-file is read here, so an unreadable one fails during parsing.
Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i on to the value, so the loop does not see it as an argument of its own. It is called
    // only in the branch that matched, or handed on to the sign and password parsers.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw EUsage(arg + " needs a value");
      return argv[++i];
    };
    // For a value that may be absent: the next argument is taken only if it looks like a number of
    // bits, otherwise it stays for the loop.
    auto bits = [&]() -> std::string {
      return i + 1 < argc && IsBitsArgument(argv[i + 1]) ? argv[++i] : "";
    };
    // A repeated option replaces the earlier value, except that --run and inputs are collected in
    // order. --notice and --notice-file share one field, so the later of them decides both the
    // text and NoticeIsRaw.
    if (arg == "--decryptor") o.Decryptor = value();
    else if (arg == "-o" || arg == "--output") o.Output = value();
    else if (arg == "--setup") o.Setup = true;
    else if (arg == "--run") o.Run.push_back(value());
    else if (arg == "--language") o.Language = value();
    else if (arg == "--picture") o.Picture = value();
    else if (arg == "--description") o.Description = value();
    else if (arg == "--link-url") o.LinkUrl = value();
    else if (arg == "--link-caption") o.LinkCaption = value();
    else if (arg == "--notice") o.Notice = value(), o.NoticeIsRaw = false;
    else if (arg == "--notice-file") o.Notice = ReadTextFile(value()), o.NoticeIsRaw = true;
    else if (arg == "--colors") o.Colors = value();
    else if (TakeSignOption(arg, value, o.Sign)) {}
    else if (TakePasswordOption(arg, value, bits, o.Password)) {}
    else if (arg == "-h" || arg == "--help") throw EUsage("");
    else if (arg.size() > 1 && arg[0] == '-' && arg != "--") throw EUsage("unknown option " + arg);
    else o.Inputs.push_back(arg);
  }
  // Checked after the loop, so -h is answered even when these options are absent.
  if (o.Decryptor.empty() || o.Output.empty()) throw EUsage("--decryptor and -o are needed");
  if (o.Language != "de" && o.Language != "en") throw EUsage("--language is de or en");
  return o;
}

// what names the option in the message, so the user learns which text has the unsuitable
// character.
std::string To1252(const std::string& utf8, const char* what) {
  std::string out;
  if (!os::Windows1252FromUtf8(utf8, out)) throw EPackError(std::string(what) + " does not fit Windows-1252");
  return out;
}

int Run(const Options& o) {
  // Sign options, inputs and texts are dealt with before the password, so a mistake in them ends
  // the run before the password comes into play.
  CheckSignOptions(o.Sign);
  TPackJob job;
  job.Decryptor = o.Decryptor;
  job.Output = o.Output;
  job.Entries = CollectInputs(o.Inputs);
  // Each call moves the single mark: after "--run a --run b" only b carries it. A name that was
  // not packed raises an error even if a later one is right.
  for (const std::string& name : o.Run) MarkToRun(job.Entries, name);

  SdfTrailerContents& t = job.Trailer;
  t.Magic = o.Setup ? SdfMagicSetup : SdfMagicArchive;
  t.Design = InitialDesign();
  if (!o.Colors.empty()) ApplyDesignSettings(ReadTextFile(o.Colors), t.Design);
  // Set after the colours file has been applied, so --language, or its default de, overrides a
  // language given there.
  t.Design.Language = o.Language == "en" ? 1 : 0;
  // DeflateBlock returns the header and fills the data argument; the two describe one block and
  // must be set together.
  if (!o.Picture.empty()) t.PictureHeader = DeflateBlock(ReadTextFile(o.Picture), t.PictureData);
  if (!o.Description.empty()) {
    t.RichTextHeader = DeflateBlock(DescriptionRtf(ReadTextFile(o.Description)), t.RichTextData);
  }
  t.LinkUrl = To1252(o.LinkUrl, "--link-url");
  t.LinkCaption = To1252(o.LinkCaption, "--link-caption");
  // Bytes from --notice-file are Windows-1252 already; converting them as UTF-8 would refuse or
  // change them.
  t.Notice = o.NoticeIsRaw ? o.Notice : To1252(o.Notice, "--notice");

  TPackPassword password(o.Password, std::cerr);
  job.DecodedPassword = password.Decoded();
  // Declared after job and so destroyed before it: the password string still exists when forget's
  // destructor runs, also when writing throws.
  TWipeOnExit forget(job.DecodedPassword);
  const TPackSummary summary = o.Sign.Sign ? WriteSignedPackage(job, o.Sign) : WritePackage(job);
  // Reached only if the package was written without an exception, so no password is delivered for
  // a file that was not made.
  password.Deliver();
  std::cerr << "sdfpack: " << job.Entries.size() << " files (" << summary.PackedEntries
            << " compressed), body " << summary.BodySize << " bytes, " << o.Output << " "
            << summary.FileSize << " bytes\n";
  return ExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // ParseOptions runs inside the try as well, so its errors get the same treatment. EUsage has to
  // be caught ahead of std::exception, from which it descends; otherwise the usage text would
  // never appear.
  try {
    return Run(ParseOptions(argc, argv));
  } catch (const EUsage& e) {
    if (*e.what()) std::cerr << "sdfpack: " << e.what() << "\n";
    std::cerr << kUsage << PasswordUsage << SignUsage << PasswordNotes << ExitCodeHelp();
    return *e.what() ? ExitUsage : ExitOk;
  } catch (const EFailure& e) {
    std::cerr << "sdfpack: " << e.what() << "\n";
    return ExitCodeOf(e);
  } catch (const std::exception& e) {
    std::cerr << "sdfpack: " << e.what() << "\n";
    return ExitUsage;
  }
}
