/*
 * Turns a command line into one packing run. ParseOptions fills a TOptions, TrailerOf and Pack
 * build a TPackJob from it, and the job goes to WritePackage or, when signing is asked for, to
 * WriteSignedPackage. Usage mistakes, help requests and failures all travel up as exceptions, and
 * PackMain turns them into text and an exit code. Pack's order matters: options, inputs, trailer
 * and decryptor are dealt with before a password is asked for, and a generated password is
 * delivered once the package is written.
 */
#include "tools/sdfpack/pack_main.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <thread>

#include "common/exit_codes.h"
#include "common/interrupt.h"
#include "common/password_input.h"
#include "common/progress_line.h"
#include "common/shown_text.h"
#include "common/terminal.h"
#include "crypto/secret.h"
#include "os/text_1252.h"
#include "package/rich_text_bounds.h"
#include "packing/calm_design.h"
#include "packing/decryptor.h"
#include "packing/inputs.h"
#include "packing/output_file.h"
#include "packing/picture.h"
#include "packing/signing.h"
#include "packing/texts.h"
#include "packing/trailer_options.h"
#include "packing/writer.h"
#include "tools/sdfpack/option_table.h"
#include "tools/sdfpack/password_choice.h"

namespace sdf::tools {

namespace {

const char kHelpIntro[] =
    "usage: sdfpack -o OUTPUT.exe [options] [-C DIR] FILE|FOLDER...\n"
    "Makes a self-decrypting file: a copy of the decryptor with the files appended, encrypted.\n"
    "Files are stored under their paths as given (a leading '/' or drive is dropped), folders\n"
    "with everything below them; the receiver's chosen folder takes the place of the root.\n"
    "\n";

const char kHelpNotes[] =
    "\n"
    "The password is what the receiver types into the window. There '$' starts an escape:\n"
    "'$$' stands for one '$' and '$hh' for the byte with the hexadecimal code hh, so a\n"
    "password with a dollar sign is typed with '$$' (here and in the window alike).\n"
    "Names and texts are taken in UTF-8 and stored in Windows-1252; the format holds files up\n"
    "to 2 GiB in a package up to 2 GiB, no empty folders, no dates.\n";

// Filled by ParseOptions and not changed afterwards. An empty string stands for an option that was
// not given, so an option given with an empty value comes to the same.
struct TOptions {
  std::string Decryptor, Output, Picture, Description, Colors;
  std::string LinkUrl, LinkCaption, Notice, Title;
  TPictureFit PictureFit = TPictureFit::Box;
  bool NoticeIsRaw = false;  // from --notice-file: bytes as they are stored
  bool Setup = false, AllowEmpty = false, FollowLinks = false, Overwrite = false;
  std::string Language = "de";
  std::vector<std::string> Run;
  std::vector<TInput> Inputs;
  TSignOptions Sign;
  TPasswordOptions Password;
  int Level = kDefaultLevel;
  int Threads = 0;  // one per processor
};

// Derives from std::runtime_error, so PackMain has to catch it ahead of std::exception to add the
// pointer to --help.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised for --help and --version: what to print on stdout.
struct TInfoRequest {
  std::string Text;
};

// Successive -C options build on each other: "-C a -C b" gives a/b. An absolute folder replaces
// what came before, as the path operator / does.
std::string FolderAfter(const std::string& folder, const std::string& next) {
  return folder.empty() ? next : (std::filesystem::u8path(folder) / std::filesystem::u8path(next)).u8string();
}

// std::stoi stops at the first character that is no digit, so the length it used is compared with
// the whole text: "4x" gives 4 with one character used of two and is refused. A number too large
// for int throws and is caught, which leaves used at 0 and ends in the same refusal.
int ThreadCount(const std::string& text) {
  std::size_t used = 0;
  int count = 0;
  try {
    count = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || count < 1 || count > 1024) {
    throw EUsage("--threads takes a number from 1 to 1024");
  }
  return count;
}

TPictureFit PictureFitOf(const std::string& word) {
  if (word == "box") return TPictureFit::Box;
  if (word == "none") return TPictureFit::None;
  throw EUsage("--picture-fit is box or none");
}

// Goes from left to right, so an option given twice keeps its last value, except --run and the
// inputs, which collect, and -C, which builds on itself. Each option must have a row in
// SdfpackOptions before a handler is tried: a new one needs both, since a handler without a row is
// never reached and a row without a handler ends in the logic_error. Note that -h follows links;
// help is --help alone.
TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions o;
  std::string folder;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i onto the value, so the loop does not take it for an argument of its own. A value may
    // begin with '-', as it is not looked at here.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw EUsage(arg + " needs a value");
      return args[++i];
    };
    // Takes the next argument only if it looks like a bit count; otherwise i stays and the loop
    // handles that argument as usual.
    auto bits = [&]() -> std::string {
      return i + 1 < args.size() && IsBitsArgument(args[i + 1].c_str()) ? args[++i] : "";
    };
    // A lone "-" and an empty argument count as inputs, as does everything after "--". Testing for
    // empty first keeps arg[0] meaningful.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      // The folder is stored with each input, so a -C affects the inputs after it and not those
      // before.
      o.Inputs.push_back({folder, arg});
    } else if (arg == "--") optionsEnded = true;
    else if (!FindOptionRow(SdfpackOptions(), arg)) throw EUsage("unknown option " + arg);
    else if (arg == "-C" || arg == "--directory") folder = FolderAfter(folder, value());
    else if (arg == "--decryptor") o.Decryptor = value();
    else if (arg == "-o" || arg == "--output") o.Output = value();
    else if (arg == "--overwrite") o.Overwrite = true;
    else if (arg == "--allow-empty") o.AllowEmpty = true;
    else if (arg == "--setup") o.Setup = true;
    else if (arg == "--run") o.Run.push_back(value());
    else if (arg == "--language") o.Language = value();
    else if (arg == "--picture") o.Picture = value();
    else if (arg == "--picture-fit") o.PictureFit = PictureFitOf(value());
    else if (arg == "--title") o.Title = value();
    else if (arg == "--description") o.Description = value();
    else if (arg == "--link-url") o.LinkUrl = value();
    else if (arg == "--link-caption") o.LinkCaption = value();
    else if (arg == "--notice") o.Notice = value(), o.NoticeIsRaw = false;
    else if (arg == "--notice-file") o.Notice = ReadTextFile(value()), o.NoticeIsRaw = true;
    else if (arg == "--colors") o.Colors = value();
    else if (arg.size() == 2 && arg[1] >= '0' && arg[1] <= '9') o.Level = arg[1] - '0';
    else if (arg == "--threads") o.Threads = ThreadCount(value());
    else if (TakeSignOption(arg, value, o.Sign)) {}
    else if (TakePasswordOption(arg, value, bits, o.Password)) {}
    else if (arg == "-h" || arg == "--dereference") o.FollowLinks = true;
    else if (arg == "--help") {
      throw TInfoRequest{std::string(kHelpIntro) + OptionHelp(SdfpackOptions()) + kHelpNotes +
                         ExitCodeHelp() + PasswordNotes};
    }
    else if (arg == "--version") throw TInfoRequest{"sdfpack " SDF_VERSION "\n"};
    else throw std::logic_error("no handler for the option " + arg);
  }
  // Checked after the loop, so --help and --version work without -o.
  if (o.Output.empty()) throw EUsage("no output: -o FILE");
  if (o.Language != "de" && o.Language != "en") throw EUsage("--language is de or en");
  return o;
}

// TrailerFor does the work and may leave notes, which are shown without stopping the run.
SdfTrailerContents TrailerOf(const TOptions& o) {
  TTrailerOptions t;
  t.Setup = o.Setup;
  t.Colors = o.Colors;
  t.English = o.Language == "en";
  t.Picture = o.Picture;
  t.PictureFit = o.PictureFit;
  t.Description = o.Description;
  t.LinkUrl = o.LinkUrl;
  t.LinkCaption = o.LinkCaption;
  t.Title = o.Title;
  t.Notice = o.Notice;
  t.NoticeIsRaw = o.NoticeIsRaw;
  t.Output = o.Output;
  std::vector<std::string> notes;
  SdfTrailerContents trailer = TrailerFor(t, notes);
  for (const std::string& note : notes) std::cerr << "sdfpack: note: " << note << "\n";
  return trailer;
}

// Returns ExitOk or throws; there is no other result.
int Pack(const TOptions& o) {
  CheckSignOptions(o.Sign);
  const TOutputPlace place(o.Output, o.Overwrite);
  TPackJob job;
  job.Output = std::filesystem::u8path(o.Output);
  TCollected inputs = CollectInputs(o.Inputs, job.Output, o.FollowLinks);
  for (const std::string& note : inputs.Notes) std::cerr << "sdfpack: " << EscapeControls(note) << "\n";
  job.Entries = std::move(inputs.Entries);
  if (job.Entries.empty() && !o.AllowEmpty) {
    throw EPackError("no file to pack (--allow-empty makes a package without files)");
  }
  // Called in the order given, which is what makes the last --run win.
  for (const std::string& name : o.Run) MarkToRun(job.Entries, name);  // the last one stays
  job.Trailer = TrailerOf(o);
  job.DecryptorImage = LoadDecryptor(o.Decryptor);
  // Besides giving the progress line its total, this throws for an input that cannot be read or is
  // over the size limit, before a password is asked for.
  const std::int64_t total = TotalInputBytes(job.Entries);

  // From here until Deliver, a throw runs the destructor, which removes a --password-out file this
  // run has written.
  TPackPassword password(o.Password, std::cerr);
  job.DecodedPassword = password.Decoded();
  // The destructor of TPackPassword wipes its own strings and does not reach job.DecodedPassword,
  // hence this guard.
  TWipeOnExit forget(job.DecodedPassword);
  // A null stream stands for no terminal, so a redirected stderr gets no progress line.
  TProgressLine progress(IsTerminal(stderr) ? stderr : nullptr, total);
  job.Progress = [&progress](std::int64_t done) { progress.Update(done); };
  job.Level = o.Level;
  // hardware_concurrency may return 0 when the count is unknown; max then gives one thread.
  job.Threads = o.Threads > 0 ? o.Threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // From here on a signal ends the run through its failure, which removes the side files.
  CatchInterrupts();
  TPackSummary summary;
  try {
    summary = o.Sign.Sign ? WriteSignedPackage(job, place, o.Sign) : WritePackage(job, place);
  } catch (...) {
    // Whatever failed once a signal came (the signer ends with the same Ctrl+C) failed by it.
    progress.Finish();
    // Without a signal the first exception goes on unchanged. With one, its message is dropped for
    // "interrupted by", and the signal travels in the EFailure.
    const int signal = InterruptSignal();
    if (signal == 0) throw;
    throw EFailure(FailureKind::Interrupted,
                   "interrupted by " + SignalName(signal) + ": " + o.Output + " not written", signal);
  }
  progress.Finish();
  // Must come after the write has succeeded: it makes the --password-out file permanent.
  password.Deliver();
  const auto files = static_cast<std::int64_t>(job.Entries.size());
  // Goes to stderr, so that stdout carries nothing but a generated password.
  std::cerr << "sdfpack: " << files << Plural(files, " file", " files") << " ("
            << summary.PackedEntries << " compressed), body " << summary.BodySize << " bytes, "
            << EscapeControls(o.Output) << " " << summary.FileSize << " bytes\n";
  return ExitOk;
}

}  // namespace

// The order of the handlers counts, the specific types before std::exception. TInfoRequest is no
// std::exception and needs its own handler.
int PackMain(const std::vector<std::string>& args) {
  try {
    return Pack(ParseOptions(args));
  } catch (const TInfoRequest& request) {
    std::cout << request.Text;
    return ExitOk;
  } catch (const EUsage& e) {
    std::cerr << "sdfpack: " << EscapeControls(e.what()) << "\n(sdfpack --help tells the options)\n";
    return ExitUsage;
  } catch (const EFailure& e) {
    std::cerr << "sdfpack: " << EscapeControls(e.what()) << "\n";
    // An EFailure chooses its own exit code; other exceptions, the parser's logic_error included,
    // end with ExitUsage below.
    return ExitCodeOf(e);
  } catch (const std::exception& e) {
    // Messages name input files, whose names may hold what a terminal obeys.
    std::cerr << "sdfpack: " << EscapeControls(e.what()) << "\n";
    return ExitUsage;
  }
}

}  // namespace sdf::tools
