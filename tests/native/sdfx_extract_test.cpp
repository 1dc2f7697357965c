// sdfx extract as a user runs it: on packages made by sdfpack from a real tree, and on hostile
// and damaged packages made by the test builder; the disk is compared afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "package/writer.h"
#include "tests/native/tool_run.h"
#include "tests/support/decryptor_image.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {
namespace {

namespace fs = std::filesystem;

const std::string kSdfx = std::string(SDF_BINARY_DIR) + "/tools/sdfx/sdfx";
const std::string kSdfpack = std::string(SDF_BINARY_DIR) + "/tools/sdfpack/sdfpack";
// Strong enough for sdfpack; the builder's packages take it too.
const std::string kPassword = "sdfx-Tundra-Velvet-58-Crane";

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  WriteContents(path, bytes);
}

// Every regular file under root by its relative path, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    files[item.path().lexically_relative(root).string()] = ReadContents(item.path());
  }
  return files;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The command's exit code; its output goes to a file beside it.
int RunShell(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SdfxExtractTest : public testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(7);
    std::string noise(300000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string text;
    while (text.size() < 500000) {
      text += "a line of text that packs well, " + std::to_string(text.size()) + "\n";
    }
    Write(Src() / "docs" / "notes.txt", text);
    Write(Src() / "docs" / "sub" / "noise.bin", noise);
    Write(Src() / "empty.txt", "");
    Write(Src() / "Gr\xC3\xBC\xC3\x9F" "e.txt", "umlauts");
    Write(root_.Path() / "stub.exe", DecryptorImage());
    Write(root_.Path() / "password", kPassword + "\n");
  }

  fs::path Src() const { return root_.Path() / "src"; }
  fs::path Log() const { return root_.Path() / "log"; }

  int Extract(const fs::path& package, const fs::path& dest, const std::string& extra = "") {
    return RunShell(kSdfx + " extract --password-file " + Quoted(root_.Path() / "password") + " " +
                   Quoted(package) + " -o " + Quoted(dest) + extra,
               Log());
  }

  int Test(const fs::path& package) {
    return RunShell(kSdfx + " test --password-file " + Quoted(root_.Path() / "password") + " " +
                        Quoted(package),
                    Log());
  }

  fs::path Pack() {
    const fs::path package = root_.Path() / "package.exe";
    const int code = RunShell("cd " + Quoted(Src()) + " && " + kSdfpack +
                                  " --decryptor ../stub.exe -o ../package.exe" +
                                  " --password-file ../password docs empty.txt" +
                                  " Gr\xC3\xBC\xC3\x9F" "e.txt",
                              Log());
    EXPECT_EQ(code, 0) << ReadContents(Log());
    return package;
  }

  TempFolder root_;
};

TEST_F(SdfxExtractTest, WritesTheTreeIntoANewDestinationAndKeepsExistingFiles) {
  const fs::path package = Pack();
  const fs::path dest = root_.Path() / "out" / "new" / "deep";

  ASSERT_EQ(Extract(package, dest), 0) << ReadContents(Log());
  EXPECT_EQ(Files(dest), Files(Src()));

  // An existing file: refused before anything is written, kept, or replaced.
  const std::map<std::string, std::string> mine{{"docs/notes.txt", "the user's own"}};
  auto kept = Files(Src());
  kept["docs/notes.txt"] = "the user's own";
  const struct {
    const char* options;
    int code;
    std::map<std::string, std::string> after;
    const char* said;
  } cases[] = {
      {"", 1, mine, "1 file exists (--overwrite replaces, --skip-existing keeps them): "},
      {" --skip-existing", 0, kept, "1 existing file kept"},
      {" --overwrite", 0, Files(Src()), "4 files extracted"},
      {" --overwrite --skip-existing", 1, mine, "exclude each other"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dest);
    Write(dest / "docs" / "notes.txt", "the user's own");
    EXPECT_EQ(Extract(package, dest, c.options), c.code) << c.options << ReadContents(Log());
    EXPECT_EQ(Files(dest), c.after) << c.options;
    EXPECT_NE(ReadContents(Log()).find(c.said), std::string::npos) << ReadContents(Log());
  }
}

// The paths a user gives are the system's: a backslash in a Linux name is part of the name,
// and a name outside Windows-1252, or no UTF-8 at all, is taken as given; stored names alone
// are translated. The package's own path may be one of them too.
TEST_F(SdfxExtractTest, PathsFromTheCommandLineAreTakenAsGiven) {
  const fs::path package = Pack();
  const struct {
    const char* What;
    const char* Dest;  // below the test's folder
  } cases[] = {
      {"a backslash", "r/bs\\dest"},
      {"U+03A9 and U+4E2D", "r/\xCE\xA9 \xE4\xB8\xAD"},
      {"a byte that is no UTF-8", "r/latin1-\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path dest = root_.Path() / c.Dest;
    ASSERT_EQ(Extract(package, dest), 0) << ReadContents(Log());
    EXPECT_EQ(Files(dest), Files(Src()));
    fs::remove_all(dest);
    // Nothing was written under another spelling of the destination.
    EXPECT_TRUE(fs::is_empty(root_.Path() / "r"));
  }

  const fs::path renamed = root_.Path() / "\xCE\xA9\\package.exe";
  fs::copy_file(package, renamed);
  ASSERT_EQ(Extract(renamed, root_.Path() / "out"), 0) << ReadContents(Log());
  EXPECT_EQ(Files(root_.Path() / "out"), Files(Src()));
  EXPECT_EQ(Test(renamed), 0) << ReadContents(Log());
}

// Refusals of a destination say what is wrong there and what would help, nothing else.
TEST_F(SdfxExtractTest, RefusedDestinationsSayWhatIsWrong) {
  const fs::path package = Pack();
  const fs::path folderAt = root_.Path() / "folder-at-a-file";
  fs::create_directories(folderAt / "empty.txt");
  const fs::path fileAt = root_.Path() / "file-at-a-folder";
  Write(fileAt / "docs", "a file where a folder must go");
  const struct {
    const char* what;
    fs::path dest;
    const char* extra;
    int code;
    const char* says;
    const char* never;
  } cases[] = {
      {"a folder where a file must go, --overwrite", folderAt, " --overwrite", 1,
       "a folder stands where a file must go", "(--overwrite replaces it)"},
      {"a folder where a file must go", folderAt, "", 1, "a folder stands where a file must go",
       "(--overwrite replaces it)"},
      {"a file where a folder must go, --overwrite", fileAt, " --overwrite", 1,
       "a file stands where a folder must go", "(--overwrite replaces it)"},
      {"a destination no folder can be made in", "/proc/nonexist", "", 1,
       "cannot create /proc/nonexist: ", "not enough space"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Extract(package, c.dest, c.extra), c.code) << c.what;
    const std::string log = ReadContents(Log());
    EXPECT_NE(log.find(c.says), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(log.find(c.never), std::string::npos) << c.what << ": " << log;
  }
  EXPECT_TRUE(fs::is_directory(folderAt / "empty.txt"));
  EXPECT_EQ(ReadContents(fileAt / "docs"), "a file where a folder must go");
}

TEST_F(SdfxExtractTest, AWrongPasswordWritesNothing) {
  const fs::path package = Pack();
  Write(root_.Path() / "password", "wrong\n");
  EXPECT_EQ(Extract(package, root_.Path() / "out"), 2) << ReadContents(Log());
  EXPECT_FALSE(fs::exists(root_.Path() / "out" / "docs"));
}

TEST_F(SdfxExtractTest, RefusesHostileAndDamagedPackagesWithNothingOutsideTheDestination) {
  BuilderEntry damaged{"C:\\second.txt", std::string(5000, 'x'), true, false,
                       ZlibCompress("short")};
  // A refused name or damaged contents write nothing of their entry, and the run goes on;
  // the end lists each such entry.
  const struct {
    const char* what;
    BuilderEntry second;
    std::string listed;
  } cases[] = {
      {"parent steps", {"C:\\a\\..\\..\\escape.txt", "hostile", false, false, {}},
       "1 entry skipped, nothing of it written: C:\\a\\..\\..\\escape.txt (unsafe stored name)"},
      {"no drive root", {"..\\escape.txt", "hostile", false, false, {}},
       "1 entry skipped, nothing of it written: ..\\escape.txt (unsafe stored name)"},
      {"a device", {"C:\\nul.txt", "hostile", false, false, {}},
       "1 entry skipped, nothing of it written: C:\\nul.txt (unsafe stored name)"},
      {"damaged contents", damaged,
       "1 entry damaged, nothing of it written: C:\\second.txt (damaged package: "},
  };
  for (const auto& c : cases) {
    const fs::path area = root_.Path() / "area";
    fs::remove_all(area);
    PackageBuilder builder;
    builder.Password = kPassword;
    builder.Add({"C:\\first.txt", "first", false, false, {}}).Add(c.second);
    builder.Add({"C:\\third.txt", "third", false, false, {}});
    builder.WriteTo(root_.Path() / "built.exe");

    EXPECT_EQ(Test(root_.Path() / "built.exe"), 3) << c.what << ReadContents(Log());
    EXPECT_EQ(Extract(root_.Path() / "built.exe", area / "dest"), 3)
        << c.what << ReadContents(Log());
    const std::map<std::string, std::string> expected{{"dest/first.txt", "first"},
                                                      {"dest/third.txt", "third"}};
    EXPECT_EQ(Files(area), expected) << c.what;
    EXPECT_NE(ReadContents(Log()).find(c.listed), std::string::npos) << ReadContents(Log());
  }
}

// What extract refuses as a whole in its first pass, test refuses too, naming the entries: a
// package that tests sound also extracts.
TEST_F(SdfxExtractTest, TestRefusesWhatExtractsFirstPassRefuses) {
  const struct {
    const char* what;
    const char* first;
    const char* second;
    std::string says;
  } cases[] = {
      {"two entries on one file", "C:\\d\\same.txt", "C:\\D\\SAME.TXT",
       "two entries land on one file: C:\\d\\same.txt and C:\\D\\SAME.TXT"},
      {"a file where another needs a folder", "C:\\d", "C:\\d\\inner.txt",
       "the file of C:/d is a folder of C:/d/inner.txt"},
  };
  for (const auto& c : cases) {
    PackageBuilder builder;
    builder.Password = kPassword;
    builder.Add({c.first, "1", false, false, {}}).Add({c.second, "2", false, false, {}});
    builder.WriteTo(root_.Path() / "built.exe");
    EXPECT_EQ(Test(root_.Path() / "built.exe"), 3) << c.what;
    EXPECT_NE(ReadContents(Log()).find(c.says), std::string::npos) << ReadContents(Log());
    EXPECT_EQ(Extract(root_.Path() / "built.exe", root_.Path() / "refused"), 3) << c.what;
    EXPECT_NE(ReadContents(Log()).find(c.says), std::string::npos) << ReadContents(Log());
  }
}

// Several threads leave what one thread leaves: the same files to the byte, the same messages
// and the same exit code, for many small entries with a large one among them, and with a
// damaged entry, an unsafe name or an existing file in the middle.
TEST_F(SdfxExtractTest, ThreadsChangeNothingButTheSpeed) {
  std::mt19937 random(11);
  const auto entries = [&] {
    PackageBuilder builder;
    builder.Password = kPassword;
    for (int i = 0; i < 300; ++i) {
      std::string contents(1000 + random() % 20000, '\0');
      for (char& c : contents) c = static_cast<char>(i % 2 ? random() : 'a' + random() % 4);
      if (i == 100) contents = std::string(5 << 20, 'L');  // streamed, past the workers' limit
      builder.Add({"C:\\d" + std::to_string(i / 50) + "\\f" + std::to_string(i) + ".txt",
                   contents, i % 2 == 0, false, {}});
    }
    return builder;
  };
  const fs::path dest = root_.Path() / "out";
  const struct {
    const char* what;
    int exitCode;
    std::function<void(PackageBuilder&)> change;
  } cases[] = {
      {"sound", 0, [](PackageBuilder&) {}},
      {"damaged entry", 3, [](PackageBuilder& b) { b.Entries[150].Data = std::string(900, 'x'); }},
      {"unsafe name", 3, [](PackageBuilder& b) { b.Entries[200].Name = "C:\\..\\escape.txt"; }},
      {"existing file", 1, [&](PackageBuilder&) { Write(dest / "d3" / "f170.txt", "mine"); }},
  };
  for (const auto& c : cases) {
    PackageBuilder builder = entries();
    c.change(builder);
    builder.WriteTo(root_.Path() / "many.exe");
    std::map<std::string, std::string> oneThread;
    std::string oneThreadLog;
    for (const char* threads : {"1", "4", "8"}) {
      fs::remove_all(dest);
      if (std::string(c.what) == "existing file") c.change(builder);
      EXPECT_EQ(Extract(root_.Path() / "many.exe", dest, std::string(" --threads ") + threads),
                c.exitCode)
          << c.what << " " << threads << ReadContents(Log());
      if (std::string(threads) == "1") {
        oneThread = Files(dest);
        oneThreadLog = ReadContents(Log());
        continue;
      }
      EXPECT_EQ(ReadContents(Log()), oneThreadLog) << c.what << " " << threads;
      EXPECT_TRUE(Files(dest) == oneThread) << c.what << " " << threads;
    }
    if (c.exitCode == 0) {
      EXPECT_EQ(oneThread.size(), builder.Entries.size());
      EXPECT_EQ(oneThread["d2/f100.txt"], builder.Entries[100].Contents);
    } else if (c.exitCode == 3) {
      // Only the refused or damaged entry is missing.
      EXPECT_EQ(oneThread.size(), builder.Entries.size() - 1) << c.what;
    } else {
      // Refused before anything was written: only the user's file stands.
      const std::map<std::string, std::string> mine{{"d3/f170.txt", "mine"}};
      EXPECT_EQ(oneThread, mine);
    }
  }
}

// The experiment that found the fault: four zero bytes at 40 places of a packed entry's
// encrypted contents, one copy each. No copy may pass as sound with other bytes.
TEST_F(SdfxExtractTest, NoDamagedCopyIsTestedSoundOrExtractedWithOtherBytes) {
  const std::string text = ReadContents(Src() / "docs" / "notes.txt");
  PackageBuilder builder;
  builder.Password = kPassword;
  builder.Add({"C:\\notes.txt", text, true, false, {}});
  PackageLayout at;
  const std::string good = builder.Build(&at);
  const std::int64_t start = at.Entries[0].ContentsAt;
  const std::int64_t stored = at.Entries[0].Header.StoredSize;
  const fs::path copy = root_.Path() / "copy.exe";
  for (int place = 0; place < 40; ++place) {
    std::string file = good;
    file.replace(static_cast<std::size_t>(start + (stored - 4) * place / 39), 4, 4, '\0');
    WriteContents(copy, file);
    const fs::path dest = root_.Path() / ("out" + std::to_string(place));
    const int tested = Test(copy);
    const int extracted = Extract(copy, dest);
    const bool exact = fs::exists(dest / "notes.txt") && ReadContents(dest / "notes.txt") == text;
    EXPECT_TRUE(extracted == 3 || (extracted == 0 && exact)) << "place " << place;
    EXPECT_EQ(tested, extracted) << "place " << place;
  }
}

// Stored contents carry no checksum: damage there decrypts to other bytes without a sign.
// sdfx test says that it could not check them instead of calling them sound.
TEST_F(SdfxExtractTest, TestReportsStoredEntriesAsUnchecked) {
  PackageBuilder builder;
  builder.Password = kPassword;
  builder.Add({"C:\\packed.txt", std::string(3000, 'p'), true, false, {}})
      .Add({"C:\\stored.bin", std::string(3000, 's'), false, false, {}})
      .Add({"C:\\empty.txt", "", false, false, {}});
  PackageLayout at;
  std::string file = builder.Build(&at);
  file.replace(static_cast<std::size_t>(at.Entries[1].ContentsAt + 100), 4, 4, '\0');
  const fs::path package = root_.Path() / "stored.exe";
  WriteContents(package, file);

  EXPECT_EQ(Test(package), 0);
  const std::string report = ReadContents(Log());
  EXPECT_NE(report.find("ok C:\\packed.txt"), std::string::npos) << report;
  EXPECT_NE(report.find("unchecked C:\\stored.bin (stored: no checksum)"), std::string::npos)
      << report;
  EXPECT_NE(report.find("3 entries, 6000 bytes: 2 checked and sound, 1 stored entry has no "
                        "checksum"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("all checked"), std::string::npos) << report;
}

// A damaged entry in the middle is named and costs only itself: the entries after it are
// still checked, and the test ends with exit 3 as extract does.
TEST_F(SdfxExtractTest, TestNamesEachDamagedEntryAndChecksTheRest) {
  PackageBuilder builder;
  builder.Password = kPassword;
  builder.Add({"C:\\first.txt", std::string(3000, 'a'), true, false, {}})
      .Add({"C:\\damaged.txt", std::string(3000, 'b'), true, false, {}})
      .Add({"C:\\last.txt", std::string(3000, 'c'), true, false, {}});
  PackageLayout at;
  std::string file = builder.Build(&at);
  file.replace(static_cast<std::size_t>(at.Entries[1].ContentsAt +
                                        at.Entries[1].Header.StoredSize / 2),
               4, 4, '\0');
  const fs::path package = root_.Path() / "middle.exe";
  WriteContents(package, file);

  EXPECT_EQ(Test(package), 3);
  const std::string report = ReadContents(Log());
  for (const char* line : {"ok C:\\first.txt", "damaged C:\\damaged.txt (", "ok C:\\last.txt",
                           "3 entries, 9000 bytes: 1 damaged, 2 checked and sound"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// A full disk is named as such, with the file it happened to, and is an I/O error (exit 1).
// A private mount namespace with a 256 KiB tmpfs stands in for the full disk.
TEST_F(SdfxExtractTest, AFullDiskIsNamedWithItsFile) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs unshare -m (root)";
  }
  const fs::path package = Pack();
  const fs::path small = root_.Path() / "small";
  fs::create_directories(small);
  const int code = RunShell(
      "unshare -m sh -c 'mount -t tmpfs -o size=256k tmpfs " + Quoted(small) + " && " + kSdfx +
          " extract --no-space-check --password-file " + Quoted(root_.Path() / "password") + " " +
          Quoted(package) + " -o " + Quoted(small / "out") + "'",
      Log());
  const std::string log = ReadContents(Log());
  EXPECT_EQ(code, 1) << log;
  EXPECT_NE(log.find("disk full writing "), std::string::npos) << log;
  EXPECT_NE(log.find("out/docs/"), std::string::npos) << "the file is named: " << log;
}

// A signal during a large entry: the run removes its temporary file and stops with one line;
// every file that stands is complete and exact, the one in progress does not stand, an existing
// file it was to replace is still the user's, and nothing after it was begun. On one thread the
// large entry comes after the ten small ones; with workers (it packs small, so a worker takes
// it) the small ones may still be in flight, and the line names the first one not complete.
TEST_F(SdfxExtractTest, ASignalLeavesOnlyCompleteFiles) {
  const fs::path src = root_.Path() / "signal-src";
  std::map<std::string, std::string> all;  // the package's files
  for (int i = 0; i < 10; ++i) {
    const std::string name = "a/f" + std::to_string(i) + ".txt";
    all[name] = std::string(1000 + i * 5000, static_cast<char>('a' + i));
    all["z/g" + std::to_string(i) + ".txt"] = "after";
  }
  for (const auto& [name, bytes] : all) Write(src / name, bytes);
  // Zeros inflate fast and pack small: the run spends its time writing, and the signal comes
  // when the file has only begun.
  Write(src / "big.bin", "");
  fs::resize_file(src / "big.bin", std::uintmax_t{256} << 20);
  const fs::path package = root_.Path() / "signal.exe";
  ASSERT_EQ(RunShell("cd " + Quoted(src) + " && " + kSdfpack + " --decryptor ../stub.exe -o " +
                         Quoted(package) + " --password-file ../password a big.bin z",
                     Log()),
            0)
      << ReadContents(Log());
  fs::remove_all(src);

  const struct {
    int signal;
    const char* name;
    const char* threads;
    bool overwrite;
  } cases[] = {
      {SIGINT, "SIGINT", "1", false},  {SIGTERM, "SIGTERM", "1", false},
      {SIGHUP, "SIGHUP", "1", false},  {SIGINT, "SIGINT", "1", true},
      {SIGINT, "SIGINT", "4", false},  {SIGTERM, "SIGTERM", "4", true},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + " with " + c.threads + " threads" +
                             (c.overwrite ? ", replacing" : "");
    const fs::path dest = root_.Path() / "signal-out";
    std::vector<std::string> argv{kSdfx, "extract", "--password-file",
                                  (root_.Path() / "password").string(), package.string(), "-o",
                                  dest.string(), "--threads", c.threads};
    if (c.overwrite) argv.push_back("--overwrite");
    // On a loaded machine the run may finish before the signal reaches it: then again.
    int code = 0;
    for (int attempt = 0; attempt < 3 && code == 0; ++attempt) {
      fs::remove_all(dest);
      fs::create_directories(dest);
      if (c.overwrite) Write(dest / "big.bin", "the user's own");
      code = RunAndSignal(argv, Log(), dest, ".sdfx-", c.signal);
    }
    const std::string log = ReadContents(Log());
    EXPECT_EQ(code, 128 + c.signal) << what << ": " << log;
    std::map<std::string, std::string> stand = Files(dest);  // no temporary file among them
    EXPECT_EQ(stand.count("big.bin") ? stand["big.bin"] : "none",
              c.overwrite ? "the user's own" : "none")
        << what;
    stand.erase("big.bin");
    for (const auto& [name, bytes] : stand) {
      EXPECT_TRUE(all.count(name) && all[name] == bytes) << what << ": " << name;
    }
    const std::string line = std::string("sdfx: extraction interrupted by ") + c.name + ": " +
                             std::to_string(stand.size()) +
                             (stand.size() == 1 ? " file" : " files") + " complete, ";
    EXPECT_NE(log.find(line), std::string::npos) << what << ": " << log;
    if (std::string(c.threads) == "1") {
      EXPECT_EQ(stand.size(), 10u) << what;
      EXPECT_NE(log.find(line + (dest / "big.bin").string() + " not extracted"), std::string::npos)
          << what << ": " << log;
    }
  }
}

}  // namespace
}  // namespace sdf::test
