// sdfx's command line as a user of 7z and unzip expects it: help and version on stdout, every
// stray argument a usage error, the password asked before anything is printed, chosen entries
// extracted, one entry on stdout, the list with totals and as JSON, and "not a package" told
// apart from damage.
#include "tests/native/terminal_run.h"
#include "tests/native/tool_fixture.h"

namespace sdf {
namespace {

using namespace sdf::test;

// Fixture for the whole file: SetUp packs one small tree, and the tests run the built tools on the
// resulting out.sdf, judging exit code, stdout and stderr separately. The four files and their
// sizes are repeated as literals in the expected sets, counts and totals below, so a change to the
// tree means changing those as well.
class SdfxCommands : public ToolTest {
 protected:
  void SetUp() override {
    Spill(Dir() / "in" / "x.txt", "x\n");
    Spill(Dir() / "in" / "d" / "b.txt", std::string(4000, 'b'));
    // The explicit length 5 keeps the bytes after the embedded NUL; built from the bare literal,
    // the string would end after "\r\n".
    Spill(Dir() / "in" / "d" / "sub" / "c.bin", std::string("\r\n\0\x1A\xFF", 5));
    // The literal is split before "e.txt" because e is a hex digit and would otherwise be read as
    // part of the \x9F escape.
    Spill(Dir() / "in" / "d" / "Gr\xC3\xBC\xC3\x9F" "e.txt", "umlauts");
    // d/b.txt is the program to start after extraction, which the list test expects to see
    // reported. ASSERT ends the setup here, since no test means anything without the package.
    ASSERT_EQ(Pack(kPassword, "--run d/b.txt -C in x.txt d").Code, 0);
  }
  // Regular files only, with forward slashes, so empty folders do not show up in a comparison. A
  // missing root gives the empty set, because the iterator would throw on it; a refused run can
  // thus be compared like any other.
  std::set<std::string> Extracted(const fs::path& root) const {
    std::set<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (item.is_regular_file()) files.insert(item.path().lexically_relative(root).generic_string());
    }
    return files;
  }
};

TEST_F(SdfxCommands, HelpAndVersionGoToStandardOutputWithExitZero) {
  // "list --help" names no FILE, which is an error without --help, so help has to win over the
  // check for operands.
  const std::pair<const char*, const char*> calls[] = {
      {"sdfx", "--help"}, {"sdfx", "-h"}, {"sdfx", "--version"}, {"sdfx", "list --help"},
      {"sdfx", "extract out.sdf --help"}, {"sdfpack", "--help"}, {"sdfpack", "--version"},
  };
  for (const auto& [tool, args] : calls) {
    const ToolResult r = Run(tool, args);
    EXPECT_EQ(r.Code, 0) << tool << " " << args;
    EXPECT_TRUE(r.Err.empty()) << tool << " " << args << ": " << r.Err;
    EXPECT_NE(r.Out.find(tool), std::string::npos) << tool << " " << args;
  }
  EXPECT_EQ(Run("sdfx", "--version").Out, "sdfx " SDF_VERSION "\n");
  EXPECT_NE(Run("sdfx", "--help").Out.find("6    not a package"), std::string::npos);
}

TEST_F(SdfxCommands, EveryStrayArgumentIsAUsageError) {
  struct Case {
    const char* Args;
    const char* Message;
  };
  // Several cases are complete commands with one argument too many, so they fail only if sdfx
  // checks the entire line before it starts to work. The last one names a destination, and the
  // check after the loop shows that it was not created.
  const Case cases[] = {
      {"", "usage: sdfx"},
      {"frobnicate out.sdf", "unknown command frobnicate"},
      {"list --password-file pw.txt out.sdf extra", "unexpected argument extra"},
      {"info out.sdf --json", "unknown option --json for sdfx info"},
      {"verify out.sdf --json", "unknown option --json for sdfx verify"},
      {"test --json --password-file pw.txt out.sdf", "unknown option --json"},
      {"list --password-file", "--password-file needs a value"},
      {"list", "no FILE given"},
      {"cat --password-file pw.txt out.sdf", "needs"},
      {"cat --password-file pw.txt out.sdf x.txt d/b.txt", "unexpected argument d/b.txt"},
      {"extract --password-file pw.txt out.sdf -o dest --frob", "unknown option --frob"},
  };
  for (const Case& c : cases) {
    const ToolResult r = Run("sdfx", c.Args);
    EXPECT_EQ(r.Code, 1) << c.Args;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << ": " << r.Err;
    EXPECT_TRUE(r.Out.empty()) << c.Args << ": " << r.Out;
  }
  EXPECT_FALSE(fs::exists(Dir() / "dest"));
}

// A download cut short (the decryptor followed by bytes that are no package) is told from a file
// that is no SDF file at all, the decryptor alone and another program with bytes behind it too.
TEST_F(SdfxCommands, ACutSdfFileIsToldFromNoSdfFile) {
  Spill(Dir() / "text.txt", "just some text, long enough to hold a trailer's fields........");
  const std::string whole = ReadContents(Dir() / "out.sdf");
  Spill(Dir() / "cut.sdf", whole.substr(0, whole.size() - 1));  // the magic broken at the end
  const std::size_t image = DecryptorImage().size();
  // Keeps the whole decryptor and half of what follows it: with an image of 1000 bytes in a file
  // of 1400, the cut falls at 1000 + 400 / 2 = 1200.
  Spill(Dir() / "half.sdf", whole.substr(0, image + (whole.size() - image) / 2));
  DecryptorImageOptions other;
  other.ProductName = "Another program";
  // Real package bytes behind a program with a different product name: what follows the image must
  // not be enough to make it an SDF file.
  Spill(Dir() / "other.exe", DecryptorImage(other) + whole.substr(image, 2000));
  std::string damaged = whole;
  // Only these four bytes change and the end of the file stays intact, so the copy is still taken
  // for a package and the damage shows when the entry's header is read.
  PatchLe32(damaged, static_cast<std::int64_t>(image) + 4 + 16, 0);  // name length 0
  Spill(Dir() / "damaged.sdf", damaged);
  struct Case {
    const char* Args;
    int Code;
    const char* Message;
  };
  // Exit 6 means the file is no SDF file, exit 3 that it is one but cut or damaged.
  const Case cases[] = {
      {"info stub.exe", 6, "not a package"},
      {"info text.txt", 6, "not a package"},
      {"info other.exe", 6, "not a package"},
      {"list --password-file pw.txt cut.sdf", 3, "damaged or incomplete SDF file"},
      {"info half.sdf", 3, "damaged or incomplete SDF file"},
      {"test --password-file pw.txt half.sdf", 3, "damaged or incomplete SDF file"},
      {"test --password-file pw.txt damaged.sdf", 3, "damaged"},
      {"info out.sdf", 0, ""},
  };
  for (const Case& c : cases) {
    const ToolResult r = Run("sdfx", c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args << ": " << r.Err;
    // An empty message is found at position 0, so the sound package is judged by its exit code
    // alone.
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << ": " << r.Err;
  }
}

TEST_F(SdfxCommands, ExtractsTheNamedEntriesOnly) {
  struct Case {
    std::string Operands;
    std::set<std::string> Files;
  };
  // Operands add up, and a pattern must fit the whole stored path: in 'd/s?b/[a-c].bin' the ?
  // takes the u of sub and [a-c] takes the c of c.bin.
  const Case cases[] = {
      {"d/b.txt", {"d/b.txt"}},
      {"'C:\\d\\b.txt'", {"d/b.txt"}},                                // as list prints it
      {"'*.txt'", {"x.txt", "d/b.txt", "d/Gr\xC3\xBC\xC3\x9F" "e.txt"}},  // '*' crosses folders
      {"'d/*' x.txt", {"x.txt", "d/b.txt", "d/sub/c.bin", "d/Gr\xC3\xBC\xC3\x9F" "e.txt"}},
      {"'d/s?b/[a-c].bin'", {"d/sub/c.bin"}},
      {"'d/Gr\xC3\xBC\xC3\x9F" "e.txt'", {"d/Gr\xC3\xBC\xC3\x9F" "e.txt"}},
      // A folder's name, as tar takes it: everything below it, and only that.
      {"d", {"d/b.txt", "d/sub/c.bin", "d/Gr\xC3\xBC\xC3\x9F" "e.txt"}},
      {"d/ x.txt", {"x.txt", "d/b.txt", "d/sub/c.bin", "d/Gr\xC3\xBC\xC3\x9F" "e.txt"}},
      {"'C:\\d\\sub\\'", {"d/sub/c.bin"}},
      {"d/sub//", {"d/sub/c.bin"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh folder for each case, so files left by an earlier one cannot fill a gap or count as
    // existing.
    const std::string dest = "dest" + std::to_string(n++);
    const ToolResult r = Run("sdfx", "extract --password-file pw.txt out.sdf " + c.Operands + " -o " + dest);
    EXPECT_EQ(r.Code, 0) << c.Operands << ": " << r.Err;
    EXPECT_EQ(Extracted(Dir() / dest), c.Files) << c.Operands;
  }
  // dest4 belongs to the fifth case, 'd/s?b/[a-c].bin'; a case inserted before it shifts the
  // number.
  EXPECT_EQ(ReadContents(Dir() / "dest4" / "d" / "sub" / "c.bin"), std::string("\r\n\0\x1A\xFF", 5));
  // The run on one thread chooses the same way as the one with workers.
  ASSERT_EQ(Run("sdfx", "extract --threads 1 --password-file pw.txt out.sdf 'd/*.txt' -o one").Code, 0);
  EXPECT_EQ(Extracted(Dir() / "one"), (std::set<std::string>{"d/b.txt", "d/Gr\xC3\xBC\xC3\x9F" "e.txt"}));
  // "d/s" is only the beginning of d/sub, and "D" differs from the folder d in case alone; neither
  // may match.
  for (const char* name : {"nothing.txt", "d/s", "D"}) {  // a name's start is no folder
    // x.txt does exist and comes first, so a run that looked up its operands one at a time while
    // writing would leave it behind.
    const ToolResult missing =
        Run("sdfx", std::string("extract --password-file pw.txt out.sdf x.txt ") + name + " -o none");
    EXPECT_EQ(missing.Code, 1) << name;
    EXPECT_NE(missing.Err.find(std::string("no entry named ") + name), std::string::npos) << missing.Err;
    EXPECT_TRUE(Extracted(Dir() / "none").empty());  // checked before anything is written
  }
}

// Without -o, as unzip, tar and 7z do: into the current folder, where existing files refuse
// the run as they do anywhere.
TEST_F(SdfxCommands, ExtractsIntoTheCurrentFolderByDefault) {
  fs::create_directories(Dir() / "here");
  // With the package moved to a subfolder, the current folder and the package's folder differ, and
  // the test can tell which of them receives the files.
  fs::rename(Dir() / "out.sdf", Dir() / "here" / "out.sdf");
  Spill(Dir() / "here" / "pw.txt", kPassword + "\n");
  const ToolResult r = Run("sdfx", "extract --password-file here/pw.txt here/out.sdf d/sub");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadContents(Dir() / "d" / "sub" / "c.bin"), std::string("\r\n\0\x1A\xFF", 5));
  EXPECT_NE(r.Out.find("1 file extracted into .\n"), std::string::npos) << r.Out;

  Spill(Dir() / "x.txt", "the user's own");
  const ToolResult again = Run("sdfx", "extract --password-file here/pw.txt here/out.sdf");
  EXPECT_EQ(again.Code, 1);
  EXPECT_NE(again.Err.find("x.txt"), std::string::npos) << again.Err;
  EXPECT_EQ(ReadContents(Dir() / "x.txt"), "the user's own");
  // d/b.txt is listed before both files that already exist, so a run that met them only while
  // writing would have created it.
  EXPECT_FALSE(fs::exists(Dir() / "d" / "b.txt"));  // refused before anything was written
}

TEST_F(SdfxCommands, CatWritesOneEntryByteForByte) {
  const ToolResult bin = Run("sdfx", "cat --password-file pw.txt out.sdf d/sub/c.bin");
  EXPECT_EQ(bin.Code, 0) << bin.Err;
  EXPECT_EQ(bin.Out, std::string("\r\n\0\x1A\xFF", 5));
  EXPECT_EQ(Run("sdfx", "cat --password-file pw.txt out.sdf 'C:\\d\\b.txt'").Out, std::string(4000, 'b'));
  const std::pair<const char*, const char*> refused[] = {
      {"nothing.txt", "no entry named nothing.txt"}, {"'d/*'", "names 3 entries"}};
  for (const auto& [name, message] : refused) {
    const ToolResult r = Run("sdfx", std::string("cat --password-file pw.txt out.sdf ") + name);
    EXPECT_EQ(r.Code, 1) << name;
    EXPECT_TRUE(r.Out.empty()) << name;
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
  }
}

TEST_F(SdfxCommands, ListsTotalsAndJson) {
  const ToolResult table = Run("sdfx", "list --password-file pw.txt out.sdf");
  ASSERT_EQ(table.Code, 0) << table.Err;
  // The expected totals come from the entry headers as the test's own helper reads them, not from
  // anything sdfx printed.
  const Read r = ReadPackage(Dir() / "out.sdf", kPassword);
  std::int64_t unpacked = 0, stored = 0;
  for (const Entry& e : r.Entries) unpacked += e.Header.UnpackedSize, stored += e.Header.StoredSize;
  // The sizes of b.txt, x.txt, c.bin and the umlaut file, 4014 bytes in all.
  EXPECT_EQ(unpacked, 4000 + 2 + 5 + 7);
  char ratio[32];
  // 100.0 makes the division floating point; 2007 stored bytes of 4014 would give "50.0%", where
  // dividing the integers first would give 0.
  std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * stored / unpacked);
  EXPECT_NE(table.Out.find(std::to_string(unpacked)), std::string::npos) << table.Out;
  EXPECT_NE(table.Out.find("4 entries, stored in " + std::string(ratio) + " of their size"),
            std::string::npos)
      << table.Out;
  EXPECT_NE(table.Out.find("started after extraction: C:\\d\\b.txt"), std::string::npos);

  const ToolResult json = Run("sdfx", "list --json --password-file pw.txt out.sdf");
  ASSERT_EQ(json.Code, 0) << json.Err;
  Spill(Dir() / "list.json", json.Out);
  // A real JSON parser checks the output, so broken escaping fails too. The script sits in single
  // quotes for the shell and may contain none itself; the doubled escapes leave Python with
  // C:\d\b.txt. Paths are expected in byte order, which puts "Gr" before "b". A failed assert
  // makes python3 exit non-zero.
  const std::string check =
      "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
      "assert d[\"total\"][\"entries\"] == 4, d; assert d[\"total\"][\"unpacked\"] == " +
      std::to_string(unpacked) + "; assert d[\"started\"] == \"C:\\\\d\\\\b.txt\", d[\"started\"]; "
      "assert [e[\"path\"] for e in d[\"entries\"]] == "
      "[\"d/Gr\\u00fc\\u00dfe.txt\", \"d/b.txt\", \"d/sub/c.bin\", \"x.txt\"], d' '" +
      (Dir() / "list.json").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << json.Out;
}

TEST_F(SdfxCommands, AsksForThePasswordBeforePrintingAnything) {
  const fs::path sdfx = fs::path(SDF_BINARY_DIR) / "tools" / "sdfx" / "sdfx";
  // None of these calls gives --password-file, so each has to ask on the terminal.
  const std::vector<std::vector<std::string>> calls = {
      {"list", "out.sdf"}, {"list", "--json", "out.sdf"}, {"test", "out.sdf"},
      {"cat", "out.sdf", "x.txt"}, {"extract", "out.sdf", "-o", "t"},
  };
  for (const auto& args : calls) {
    const TerminalResult r = RunOnTerminal(Dir(), sdfx, args, kPassword + "\n");
    EXPECT_EQ(r.Code, 0) << args[0] << ": " << r.Screen;
    // rfind with position 0 can match only at the very start, so any output ahead of the prompt
    // fails the test.
    EXPECT_EQ(r.Screen.rfind("Password: ", 0), 0u) << args[0] << ": " << r.Screen;
  }
}

}  // namespace
}  // namespace sdf
