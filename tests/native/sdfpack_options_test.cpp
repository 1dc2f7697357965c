// sdfpack's options and refusals, run as a user runs them: stored names as tar takes paths,
// the decryptor check, the default design, the terminal's password prompts.
#include <cstring>

#include "tests/native/terminal_run.h"
#include "tests/native/tool_fixture.h"
#include "packing/calm_design.h"
#include "packing/decryptor.h"
#include "packing/password_generator.h"
#include "packing/password_strength.h"

namespace sdf {
namespace {

using namespace sdf::test;

// Gives each test a small tree under "in" and reads the finished out.sdf back, so that the tests
// judge sdfpack by its exit code, its messages and the package itself rather than by its
// internals.
class SdfpackOptions : public ToolTest {
 protected:
  void SetUp() override {
    Spill(Dir() / "in" / "d" / "a.txt", "a");
    Spill(Dir() / "in" / "d" / "sub" / "b.txt", "b");
    Spill(Dir() / "in" / "x.txt", "x");
    // This folder stays empty on purpose: it yields no entry, and packing it must produce the "not
    // stored" note.
    fs::create_directories(Dir() / "in" / "e");
  }
  // Names come back in the package's own order, so the lists they are compared with are sensitive
  // to order as well as to content.
  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    for (const Entry& e : ReadPackage(Dir() / "out.sdf", kPassword).Entries) names.push_back(e.Name);
    return names;
  }
  // Compares the encoded forms, because the structs may hold padding bytes that differ between
  // equal designs. Both arrays are local, so sizeof x is the full encoded size and not that of a
  // pointer.
  bool SameDesign(const SdfDesign& a, const SdfDesign& b) const {
    std::uint8_t x[SdfDesignSize], y[SdfDesignSize];
    EncodeDesign(a, x);
    EncodeDesign(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
  }
};

TEST_F(SdfpackOptions, StoresPathsAsGivenLikeTar) {
  const std::string absolute = (Dir() / "in" / "x.txt").string();
  const std::string absoluteStored = "C:" + absolute;  // the root dropped, the rest kept
  std::string absoluteName = absoluteStored;
  // Stored names use backslashes, so an absolute path such as /tmp/x.txt is expected as
  // C:\tmp\x.txt.
  for (char& c : absoluteName) c = c == '/' ? '\\' : c;
  struct Case {
    std::string Args;
    std::vector<std::string> Names;
    std::string Note;  // in stderr, or empty
  };
  // An empty Names marks the case that must be refused. In the fourth case the second -C counts
  // from the first, so sub and a.txt are looked up in in/d and stored without that prefix. It also
  // names sub before a.txt, yet a.txt is expected first: the order of the arguments does not
  // decide the order of the entries.
  const Case cases[] = {
      {"-C in d x.txt", {"C:\\d\\a.txt", "C:\\d\\sub\\b.txt", "C:\\x.txt"}, ""},
      {"x.txt -C in x.txt", {}, ""},  // two names, one per folder: see below
      {"in/d/./sub//", {"C:\\in\\d\\sub\\b.txt"}, ""},
      {"-C in -C d sub a.txt", {"C:\\a.txt", "C:\\sub\\b.txt"}, ""},
      {"-C in .", {"C:\\d\\a.txt", "C:\\d\\sub\\b.txt", "C:\\x.txt"}, "./e/: not stored: the format holds files only"},
      {"in/e in/x.txt", {"C:\\in\\x.txt"}, "in/e/: not stored: the format holds files only"},
      {"'" + absolute + "'", {absoluteName}, "removing the leading '/' from stored names"},
  };
  Spill(Dir() / "x.txt", "top x");
  for (const Case& c : cases) {
    const ToolResult r = Pack(kPassword, c.Args);
    if (c.Names.empty()) {  // x.txt here and in/x.txt: both "C:\x.txt"
      EXPECT_EQ(r.Code, 1) << c.Args;
      EXPECT_NE(r.Err.find("two inputs would be stored as C:\\x.txt"), std::string::npos) << r.Err;
      continue;
    }
    // A failed run has to end the test here, since StoredNames could otherwise read the package
    // that the previous case left at out.sdf.
    ASSERT_EQ(r.Code, 0) << c.Args << ": " << r.Err;
    EXPECT_EQ(StoredNames(), c.Names) << c.Args;
    if (!c.Note.empty()) {
      EXPECT_NE(r.Err.find("sdfpack: " + c.Note), std::string::npos) << r.Err;
    }
  }
  const ToolResult one = Pack(kPassword, "-C in x.txt");
  EXPECT_NE(one.Err.find("sdfpack: 1 file (0 compressed)"), std::string::npos) << one.Err;
}

TEST_F(SdfpackOptions, NeverPacksTheOutputIntoItself) {
  Spill(Dir() / "stub.exe", DecryptorImage());
  Spill(Dir() / "pw.txt", kPassword + "\n");
  // The path after -o counts from the working folder and is not moved by -C, while d is looked up
  // inside in. The output therefore lands in the very folder being packed.
  const std::string args = "--decryptor stub.exe --password-file pw.txt -o in/d/out.sdf -C in d";
  // The first run only puts a package inside the input folder; the second one is the run under
  // test, and it needs --overwrite because the output now exists.
  ASSERT_EQ(Run("sdfpack", args).Code, 0);
  const ToolResult again = Run("sdfpack", args + " --overwrite");  // in/d/out.sdf stands inside the folder now
  ASSERT_EQ(again.Code, 0) << again.Err;
  EXPECT_NE(again.Err.find("d/out.sdf: not stored: it is the package being made"), std::string::npos)
      << again.Err;
  std::vector<std::string> names;
  for (const Entry& e : ReadPackage(Dir() / "in" / "d" / "out.sdf", kPassword).Entries) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\d\\a.txt", "C:\\d\\sub\\b.txt"}));
  for (const auto& item : fs::directory_iterator(Dir() / "in" / "d")) {
    // With a start position of 0, rfind matches at the beginning of the name only, so npos means
    // that the name does not start with the side file's prefix.
    EXPECT_EQ(item.path().filename().string().rfind(".sdfpack-", 0), std::string::npos) << "left behind";
  }
}

TEST_F(SdfpackOptions, RefusesWhatWindowsWouldMisread) {
  Spill(Dir() / "back\\slash.txt", "a Linux name");
  Spill(Dir() / "Same.txt", "1");
  Spill(Dir() / "same.TXT", "2");
  Spill(Dir() / "text.exe", "MZ but no more");
  // i386.exe has the right program name and another machine number, while other.exe and bare.exe
  // have the machine number and a wrong or empty name. Each refusal below can thus be traced to a
  // single check.
  Spill(Dir() / "i386.exe", DecryptorImage({0x14C, "SDF decryptor"}));
  Spill(Dir() / "other.exe", DecryptorImage({0x8664, "Some other program"}));
  Spill(Dir() / "bare.exe", DecryptorImage({0x8664, ""}));
  Spill(Dir() / "pw.txt", kPassword + "\n");
  struct Case {
    const char* Args;
    const char* Message;
  };
  // Each command line has one thing wrong with it, so the message shows which rule stopped the
  // run. In the first, the literal's four backslashes are two on the command line, where one
  // escapes the other, and that names the file back\slash.txt. Same.txt and same.TXT are two files
  // here but one where case does not count.
  const Case cases[] = {
      {"--decryptor stub.exe -o out.sdf back\\\\slash.txt", "refusing a name with a backslash"},
      {"--decryptor stub.exe -o out.sdf in/d/../x.txt", "\"..\""},
      {"--decryptor stub.exe -o out.sdf Same.txt same.TXT",
       "two inputs would be one file on Windows: C:\\Same.txt and C:\\same.TXT"},
      {"--decryptor pw.txt -o out.sdf in", "pw.txt is not a Windows program"},
      {"--decryptor text.exe -o out.sdf in", "text.exe is not a Windows program"},
      {"--decryptor i386.exe -o out.sdf in", "is not a 64-bit (x86-64) Windows program"},
      {"--decryptor other.exe -o out.sdf in", "not the SDF decryptor"},
      {"--decryptor bare.exe -o out.sdf in", "not the SDF decryptor"},
      {"--decryptor stub.exe in", "no output: -o FILE"},
      {"--decryptor stub.exe -o out.sdf --frobnicate in", "unknown option --frobnicate"},
  };
  Spill(Dir() / "stub.exe", DecryptorImage());
  for (const Case& c : cases) {
    const ToolResult r = Run("sdfpack", std::string("--password-file pw.txt ") + c.Args);
    EXPECT_EQ(r.Code, 1) << c.Args;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << ": " << r.Err;
    // Nothing removes out.sdf between the cases, so a single run that wrongly writes it makes the
    // later cases fail here too; look at the first failure.
    EXPECT_FALSE(fs::exists(Dir() / "out.sdf")) << c.Args;
  }
}

// Links inside an input folder lead anywhere the sender can read (another user's planted
// link to /etc/shadow): reported and left out, followed only with -h, a loop walked once.
TEST_F(SdfpackOptions, LeavesLinksInsideFoldersOutUnlessToldToFollowThem) {
  Spill(Dir() / "secret.txt", "not for the package");
  Spill(Dir() / "elsewhere" / "o.txt", "o");
  const fs::path links = Dir() / "in" / "links";
  Spill(links / "real.txt", "r");
  fs::create_symlink(Dir() / "secret.txt", links / "shadow_link");
  fs::create_symlink(Dir() / "elsewhere", links / "folder_link");
  fs::create_symlink(Dir() / "nowhere", links / "dangling");
  // This link points at the folder that holds it, so a walk that follows links without remembering
  // the folders it has visited would never end.
  fs::create_symlink(links, links / "loop");
  struct Case {
    std::string Args;
    std::vector<std::string> Names;
    std::vector<std::string> Notes;
  };
  // Without -h only the real file is stored, and each of the four links gets a note. With -h the
  // file link and the folder link are stored under the links' own names, so elsewhere/o.txt
  // becomes C:\links\folder_link\o.txt; the dangling link and the loop still yield notes, and the
  // run succeeds all the same.
  const Case cases[] = {
      {"-C in links",
       {"C:\\links\\real.txt"},
       {"links/shadow_link: not stored: a link (-h follows links)",
        "links/folder_link/: not stored: a link (-h follows links)",
        "links/dangling: not stored: a link (-h follows links)",
        "links/loop/: not stored: a link (-h follows links)"}},
      {"-h -C in links",
       {"C:\\links\\folder_link\\o.txt", "C:\\links\\real.txt", "C:\\links\\shadow_link"},
       {"links/dangling: not stored: a link to nothing",
        "links/loop/: not stored: a folder packed already (through a link)"}},
      // The user's own choice on the command line is followed.
      {"-C in/links shadow_link", {"C:\\shadow_link"}, {}},
  };
  for (const Case& c : cases) {
    const ToolResult r = Pack(kPassword, c.Args);
    ASSERT_EQ(r.Code, 0) << c.Args << ": " << r.Err;
    EXPECT_EQ(StoredNames(), c.Names) << c.Args;
    for (const std::string& note : c.Notes) {
      // The line break is part of the search, so a note with further text behind it does not
      // match.
      EXPECT_NE(r.Err.find("sdfpack: " + note + "\n"), std::string::npos) << c.Args << ": " << r.Err;
    }
    for (const Entry& e : ReadPackage(Dir() / "out.sdf", kPassword).Entries) {
      // The contents are checked only where no link may be followed, which is the first case.
      // Looking at contents as well as names catches a link's target that was stored under some
      // other name.
      if (c.Args.find("-h") == std::string::npos && c.Args.find("shadow_link") == std::string::npos) {
        EXPECT_NE(e.Contents, "not for the package") << c.Args << ": " << e.Name;
      }
    }
  }
}

// The readers' own rules, applied before anything is written: every name they would refuse is
// listed, and the names come out escaped.
TEST_F(SdfpackOptions, RefusesNamesTheReadersWouldRefuseBeforeWritingAnything) {
  // The message in the first case counts these names, so adding or removing one means changing the
  // 9 there along with the list of pieces. nul.txt is here because a reserved name stays reserved
  // with an extension.
  const std::vector<std::string> unsafe = {"new\nline.txt", "esc\x1b[2J.txt", "a:b.txt", "CON",
                                           "nul.txt",       "a<b>.txt",        "q?.txt",  "dot.",
                                           "space "};
  for (const std::string& name : unsafe) Spill(Dir() / "bad" / name, "x");
  Spill(Dir() / "bad" / "fine.txt", "fine");
  Spill(Dir() / "clash" / "a", "a file");
  // The file a and the folder A can only be created side by side where the test's file system
  // tells upper case from lower.
  Spill(Dir() / "clash" / "A" / "b", "a file in a folder of the same name");
  const struct {
    const char* args;
    std::vector<std::string> says;
  } cases[] = {
      {"-C bad .",
       {"9 names that Windows cannot hold or the readers refuse as unsafe: ", "C:\\new\\nline.txt",
        "C:\\esc\\033[2J.txt", "C:\\a:b.txt", "C:\\CON", "C:\\nul.txt", "C:\\a<b>.txt",
        "C:\\q?.txt", "C:\\dot.", "C:\\space "}},
      {"-C clash .",
       {"a file and a folder of one name cannot stand side by side: C:\\a (the folder of "
        "C:\\A\\b)"}},
  };
  // fine.txt is acceptable, yet its folder is refused as a whole: one bad name is enough to keep
  // the package from being written. All pieces are looked for in one run's output, which shows
  // that the refusal lists every bad name and does not stop at the first.
  for (const auto& c : cases) {
    fs::remove(Dir() / "out.sdf");
    const ToolResult r = Pack(kPassword, c.args);
    EXPECT_EQ(r.Code, 1) << c.args << ": " << r.Err;
    for (const std::string& piece : c.says) {
      EXPECT_NE(r.Err.find(piece), std::string::npos) << c.args << ": " << piece << "\n" << r.Err;
    }
    // A raw escape byte in a file name could drive the sender's terminal, so the name must appear
    // as the text \033 instead.
    EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Dir() / "out.sdf")) << c.args;
    for (const auto& item : fs::directory_iterator(Dir())) {
      EXPECT_EQ(item.path().string().find(".sdfpack-part"), std::string::npos) << "left behind";
    }
  }
}

// A description every reader would leave out is packed with a note, so that the sender knows.
TEST_F(SdfpackOptions, NotesADescriptionBeyondTheReadersBounds) {
  // The first text nests two groups and closes both; the second opens 201 and closes one. Both
  // runs must succeed, as the note is information for the sender and not a refusal.
  const struct {
    std::string rtf;
    bool noted;
  } cases[] = {
      {"{\\rtf1 a {\\b short} text}", false},
      {"{\\rtf1 " + std::string(200, '{') + "x}", true},
  };
  for (const auto& c : cases) {
    Spill(Dir() / "description.rtf", c.rtf);
    const ToolResult r = Pack(kPassword, "--description description.rtf in/x.txt");
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Comparing the two booleans checks both directions: the note has to appear for the second
    // text and must be absent for the first.
    EXPECT_EQ(r.Err.find("sdfpack: note: the description is beyond what a description holds") !=
                  std::string::npos,
              c.noted)
        << r.Err;
  }
}

TEST_F(SdfpackOptions, FindsNoDecryptorOutsideItsInstallAndSaysWhereItLooked) {
  // The place is worked out from the program's path: bin/sdfpack is dropped and
  // share/sdf/sdfdecrypt.exe put behind what remains. The path given here is made up, so the
  // result must not depend on such a folder existing.
  const std::vector<fs::path> places = tools::DecryptorPlaces("/opt/sdf/bin/sdfpack");
  ASSERT_EQ(places.size(), 1u);  // no build tree's decryptor for a program outside the tree
  EXPECT_EQ(places[0], fs::path("/opt/sdf/share/sdf/sdfdecrypt.exe"));
  // CheckDecryptor reports a refusal by throwing. The image that the other tests pass as stub.exe
  // has to get through it, or their runs would fail for a reason they do not test.
  EXPECT_NO_THROW(tools::CheckDecryptor(DecryptorImage(), "stand-in"));
}

TEST_F(SdfpackOptions, WritesTheCalmDesignUnlessToldOtherwise) {
  Spill(Dir() / "colours.txt", "OkButtonColor = 0x00C000\n");
  struct Case {
    const char* Args;
    SdfDesign Expected;
  };
  // A colours file that names one colour changes that one alone, and the rest still come from the
  // calm design. Starting from InitialDesign here would expect the wrong base.
  SdfDesign edited = tools::CalmDesign();
  edited.OkButtonColor = 0x00C000;
  const Case cases[] = {
      {"in", tools::CalmDesign()},
      {"--colors initial in", InitialDesign()},
      {"--colors colours.txt in", edited},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Pack(kPassword, c.Args).Code, 0) << c.Args;
    EXPECT_TRUE(SameDesign(ReadPackage(Dir() / "out.sdf", kPassword).Design, c.Expected)) << c.Args;
  }
  // If the two designs encoded alike, the first two cases could not tell which one had been
  // written.
  EXPECT_FALSE(SameDesign(tools::CalmDesign(), InitialDesign()));
}

// The phrases are matched literally, so rewording the help text means changing them here as well.
TEST_F(SdfpackOptions, HelpExplainsTheDollarEscapeAndTheFolderOption) {
  const std::string help = Run("sdfpack", "--help").Out;
  EXPECT_NE(help.find("'$$' stands for one '$'"), std::string::npos) << help;
  EXPECT_NE(help.find("-C, --directory DIR"), std::string::npos);
}

TEST_F(SdfpackOptions, AsksAgainWhenTheTwoPasswordsDiffer) {
  Spill(Dir() / "stub.exe", DecryptorImage());
  const fs::path sdfpack = fs::path(SDF_BINARY_DIR) / "tools" / "sdfpack" / "sdfpack";
  // --weak-password lets a password as short as "good" through, so a mismatch is the only reason
  // left for asking again.
  const std::vector<std::string> args{"--decryptor", "stub.exe", "-o", "out.sdf", "--weak-password", "in"};
  struct Case {
    const char* Typed;
    int Code;
    const char* Password;  // the package's, when made
  };
  // Each attempt takes two lines, the password and its repetition. In the second case slip and
  // slap use up one attempt and the next pair is accepted. In the third a/b, c/d and e/f use up
  // all three, so the matching pair g/g comes too late and the run ends with code 1.
  const Case cases[] = {
      {"good\ngood\n", 0, "good"},
      {"slip\nslap\ngood\ngood\n", 0, "good"},
      {"a\nb\nc\nd\ne\nf\ng\ng\n", 1, nullptr},  // three mismatches end it
  };
  for (const Case& c : cases) {
    // The arguments hold no --overwrite, so a package left by the previous case would be refused
    // as an existing output and hide what is being tested.
    fs::remove(Dir() / "out.sdf");
    const TerminalResult r = RunOnTerminal(Dir(), sdfpack, args, c.Typed);
    EXPECT_EQ(r.Code, c.Code) << c.Typed << r.Screen;
    if (c.Password) {
      EXPECT_TRUE(ReadPackage(Dir() / "out.sdf", c.Password).DigestMatches) << r.Screen;
    } else {
      EXPECT_NE(r.Screen.find("the passwords do not match"), std::string::npos) << r.Screen;
      EXPECT_FALSE(fs::exists(Dir() / "out.sdf"));
    }
  }
}

// A refused password typed at a terminal is asked for again, three times in all, as a
// mismatch is; a password file's is refused at once.
TEST_F(SdfpackOptions, AsksAgainForARefusedPassword) {
  Spill(Dir() / "stub.exe", DecryptorImage());
  const fs::path sdfpack = fs::path(SDF_BINARY_DIR) / "tools" / "sdfpack" / "sdfpack";
  // Unlike the mismatch test, this one leaves out --weak-password, so the strength check is in
  // force.
  const std::vector<std::string> args{"--decryptor", "stub.exe", "-o", "out.sdf", "in"};
  const std::string strong = kPassword + "\n" + kPassword + "\n";
  const struct {
    std::string Typed;
    int Code;
    int Refusals;
  } cases[] = {
      {strong, 0, 0},
      {"hello\nhello\n" + strong, 0, 1},
      {"hello\nhello\nsecret1\nsecret1\n" + strong, 0, 2},
      {"hello\nhello\nsecret1\nsecret1\nqwerty\nqwerty\n" + strong, 1, 3},
  };
  for (const auto& c : cases) {
    fs::remove(Dir() / "out.sdf");
    const TerminalResult r = RunOnTerminal(Dir(), sdfpack, args, c.Typed);
    EXPECT_EQ(r.Code, c.Code) << r.Screen;
    int refusals = 0;
    // The search resumes one character after each hit, which counts every refusal on the screen
    // once; without that step it would find the same one for ever.
    for (std::size_t at = 0; (at = r.Screen.find("the password is too weak", at)) != std::string::npos; ++at) {
      ++refusals;
    }
    EXPECT_EQ(refusals, c.Refusals) << r.Screen;
    EXPECT_EQ(fs::exists(Dir() / "out.sdf"), c.Code == 0) << r.Screen;
    if (c.Code == 0) {
      EXPECT_TRUE(ReadPackage(Dir() / "out.sdf", kPassword).DigestMatches);
    }
  }
  // The last case above wrote no package, so this run cannot fail over an existing output, and the
  // refusal comes from the password file.
  Spill(Dir() / "weak.txt", "hello\n");
  const ToolResult file = Run("sdfpack", "--decryptor stub.exe -o out.sdf --password-file weak.txt in");
  EXPECT_EQ(file.Code, 1);
  EXPECT_NE(file.Err.find("the password is too weak"), std::string::npos) << file.Err;
}

// --help, the refusals and --generate-password name the same bit counts.
TEST_F(SdfpackOptions, TellsOneSetOfBitCounts) {
  // The expected texts are built from the program's own constants, so a changed limit needs no
  // change here, but a count written by hand in a message would be caught. The cast makes the
  // number whole, as std::to_string adds decimals to a floating-point value.
  const std::string minimum = std::to_string(static_cast<int>(tools::kMinimumPasswordBits));
  const std::string range = minimum + " to " + std::to_string(tools::kMaxPasswordBits);
  const std::string byDefault = std::to_string(tools::kDefaultPasswordBits) + " by default";
  const std::string help = Run("sdfpack", "--help").Out;
  // The line break and the indentation of the second help line are part of the match, so a new
  // column layout in the help fails here even when the numbers are right.
  EXPECT_NE(help.find("(" + range + ",\n                         " + byDefault), std::string::npos) << help;
  EXPECT_NE(help.find("rated below " + minimum + " bits"), std::string::npos) << help;
  Spill(Dir() / "weak.txt", "hello\n");
  Spill(Dir() / "stub.exe", DecryptorImage());
  const std::string weak = Run("sdfpack", "--decryptor stub.exe -o out.sdf --password-file weak.txt in").Err;
  EXPECT_NE(weak.find("below " + minimum + " bits"), std::string::npos) << weak;
  // Each of these requests must be answered with the same sentence, which gives the accepted range
  // and the default.
  for (const char* bits : {"200", "59", "119"}) {
    const std::string err = Run("sdfpack", std::string("--decryptor stub.exe -o out.sdf --generate-password ") +
                                               bits + " --password-out p.txt in").Err;
    EXPECT_NE(err.find("holds " + range + " bits (" + byDefault + ")"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace sdf
