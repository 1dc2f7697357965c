// sdfx against packages made to attack the one who reads them: texts that drive the terminal,
// blocks that inflate to gigabytes. Each test runs the real tool and looks at what came out.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/decryptor_form.h"
#include "package/trailer.h"
#include "package/writer.h"
#include "tests/native/tool_run.h"
#include "tests/support/deep_names.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"
#include "toolkit/headless/headless.h"

namespace sdf::test {
namespace {

namespace fs = std::filesystem;

class SdfxHostileTest : public testing::Test {
 protected:
  void SetUp() override { WriteContents(PasswordFile(), "secret\n"); }

  fs::path PasswordFile() const { return root_ / "password"; }
  fs::path Package() const { return root_ / "package.exe"; }

  ToolRun Sdfx(const std::string& command, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{SdfxPath(), command};
    if (command != "info") argv.insert(argv.end(), {"--password-file", PasswordFile().string()});
    argv.push_back(Package().string());
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunTool(argv);
  }

  TempFolder root_;
};

// The first byte a terminal would obey, or npos: C0 but the line break, DEL, and C1 in UTF-8.
std::size_t FirstControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return i;
    }
  }
  return std::string::npos;
}

TEST_F(SdfxHostileTest, PackageTextsReachTheTerminalEscaped) {
  const std::string attack = "\x1B]0;owned\x07\x1B[2J\x1B[31mFAKE: all sound";
  PackageBuilder builder;
  builder.Notice = attack + "\r\nline two";
  builder.LinkUrl = "https://example.org/\x9D" "2;x\x07";
  builder.LinkCaption = "caption \x90q\x1B\\";
  builder.Add({"C:\\docs\\over\rwritten.txt", "a", false, false, {}});
  builder.Add({"C:\\docs\\\x1B[2J\x9D.txt", "b", true, false, {}});
  builder.Add({"C:\\docs\\\x7F" "del.txt", "c", false, false, {}});
  builder.WriteTo(Package());

  const fs::path dest = root_ / "out";
  const struct {
    const char* command;
    std::vector<std::string> extra;
    const char* shows;  // an escaped form the output must hold
  } cases[] = {
      {"info", {}, "\\033]0;owned\\a\\033[2J\\033[31mFAKE: all sound\\r\\nline two"},
      {"info", {}, "example.org/\\302\\2352;x\\a"},
      {"info", {}, "caption \\302\\220q\\033\\"},
      {"list", {}, "over\\rwritten.txt"},
      {"list", {}, "\\033[2J\\302\\235.txt"},
      {"list", {}, "\\177del.txt"},
      {"test", {}, "\\r"},
      {"extract", {"-o", dest.string()}, "\\r"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Sdfx(c.command, c.extra);
    const std::string all = run.Out + run.Err;
    EXPECT_EQ(FirstControl(all), std::string::npos) << c.command << ": " << all;
    EXPECT_NE(all.find(c.shows), std::string::npos) << c.command << ": " << all;
  }
}

// The window shows a notice up to its first zero byte; sdfx shows no more than that.
TEST_F(SdfxHostileTest, InfoShowsTheNoticeAsTheWindowShowsIt) {
  PackageBuilder builder;
  builder.Notice = std::string("shown\0hidden behind a zero byte", 31);
  builder.Add({"C:\\a.txt", "a", false, false, {}});
  builder.WriteTo(Package());
  const ToolRun run = Sdfx("info");
  EXPECT_NE(run.Out.find("notice: \"shown\"\n"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("hidden"), std::string::npos) << run.Out;
}

// A picture of zeros that inflates to 256 MiB from about 1 MiB stored: the bomb, scaled down so
// that the test is quick, still four times the bound and far above the memory allowed below.
void WriteBombPackage(const fs::path& path) {
  const std::int32_t inflated = 256 * 1024 * 1024;
  PackageBuilder builder;
  SdfEntryHeader header;
  std::string data = ZlibCompress(std::string(static_cast<std::size_t>(inflated), '\0'), 1);
  header.PackedSize = header.StoredSize = static_cast<std::int32_t>(data.size());
  header.UnpackedSize = inflated;
  builder.RawPicture = std::make_pair(header, std::move(data));
  builder.RichText = "{\\rtf1 the description}";
  builder.Add({"C:\\a.txt", "a", false, false, {}});
  builder.WriteTo(path);
}

constexpr long kAllowedKiB = 100 * 1024;

TEST_F(SdfxHostileTest, InfoOnAPictureBombStaysSmallAndSaysTheBlockIsTooLarge) {
  WriteBombPackage(Package());
  const ToolRun run = Sdfx("info");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("picture: "), std::string::npos);
  EXPECT_NE(run.Out.find("268435456 bytes inflated: too large"), std::string::npos) << run.Out;
  EXPECT_LT(run.PeakKiB, kAllowedKiB);
}

// Descriptions that crash or stall the rich-edit control, small as packages: sdfx info says
// the window leaves them out.
TEST_F(SdfxHostileTest, InfoSaysTheWindowLeavesADescriptionBombOut) {
  std::string groups = "{\\rtf1";
  for (int i = 0; i < 10000000; ++i) groups += "{\\b x}";
  const std::string bombs[] = {std::string(2000000, '{'), groups + "}"};
  for (const std::string& bomb : bombs) {
    PackageBuilder builder;
    builder.RichText = bomb;
    builder.Add({"C:\\a.txt", "a", false, false, {}});
    builder.WriteTo(Package());
    const ToolRun run = Sdfx("info");
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("bytes inflated: beyond what a description holds (over 100 groups deep, "
                           "16384 groups, 262144 bytes of text, 8192 letters in one word or "
                           "16777216 bytes), left out by the window"),
              std::string::npos)
        << run.Out.substr(0, 600);
  }
}

class SilentShell : public os::Shell {
 public:
  void Execute(const std::string&, const std::string&, const std::string&, const std::string&,
               int) override {}
};

TEST_F(SdfxHostileTest, TheDecryptorStartsOnAPictureBombWithoutItsMemory) {
  WriteBombPackage(Package());
  // Started in a child of its own, so that its peak memory is its own.
  const pid_t child = fork();
  if (child == 0) {
    tk::HeadlessToolkit toolkit;
    SilentShell shell;
    TDecryptorForm form(toolkit, shell, ProgramPathOf(Package()));
    _exit(toolkit.CloseRequested() ? 1 : 0);
  }
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window closed";
  EXPECT_LT(usage.ru_maxrss, kAllowedKiB);
}

// Names thousands of folders deep. The plan compares them with memory linear in their total
// length; the pair on one file at the end makes it refuse the package after it has looked at
// every name, so nothing reaches the disk. Names above the bound are refused one by one.
TEST_F(SdfxHostileTest, DeepNamesAreCheckedInBoundedMemory) {
  const struct {
    const char* what;
    int entries, levels;
    bool pairOnOneFile;
    const char* says;
  } cases[] = {
      {"200 names of 2,000 levels", 200, 2000, true, "two entries land on one file"},
      {"100 names of 8,000 levels", 100, 8000, true, "two entries land on one file"},
      {"100 names longer than any Windows path", 100, 16400, false, "unsafe"},
  };
#ifdef __SANITIZE_ADDRESS__
  constexpr long kDeepKiB = 256 * 1024;  // the sanitizer's shadow and quarantine come on top
#else
  constexpr long kDeepKiB = 64 * 1024;
#endif
  for (const auto& c : cases) {
    PackageBuilder builder;
    AddDeepNames(builder, c.entries, c.levels);
    if (c.pairOnOneFile) {
      builder.Add({"C:\\twice.txt", "1", false, false, {}});
      builder.Add({"C:\\TWICE.txt", "2", false, false, {}});
    }
    builder.WriteTo(Package());
    const fs::path dest = root_ / "dest";
    fs::remove_all(dest);
    const ToolRun run = Sdfx("extract", {"-o", dest.string()});
    EXPECT_EQ(run.Code, 3) << c.what << ": " << run.Err.substr(0, 300);
    EXPECT_NE(run.Err.find(c.says), std::string::npos) << c.what << ": " << run.Err.substr(0, 300);
    EXPECT_LT(run.PeakKiB, kDeepKiB) << c.what;
    EXPECT_TRUE(!fs::exists(dest) || fs::is_empty(dest)) << c.what;
    // test's first pass refuses what extract refuses, within the same bound.
    const ToolRun tested = Sdfx("test", {});
    EXPECT_EQ(tested.Code, 3) << c.what << ": " << tested.Err.substr(0, 300);
    EXPECT_NE(tested.Err.find(c.says), std::string::npos) << c.what << ": " << tested.Err.substr(0, 300);
    EXPECT_LT(tested.PeakKiB, kDeepKiB) << c.what;
  }
}

// sdfx extract into a fresh 1 MiB tmpfs in a mount namespace of its own (root only): the exit
// code, the messages, and the files the tmpfs held when sdfx ended.
struct SmallDiskRun {
  ToolRun Run;
  std::string Files;
};

SmallDiskRun ExtractOntoASmallDisk(const fs::path& root, const fs::path& package,
                                   const std::string& extra) {
  const fs::path mount = root / "mnt", listing = root / "listing";
  fs::create_directories(mount);
  const std::string script =
      "mount -t tmpfs -o size=1m tmpfs '" + mount.string() + "' || exit 99; '" + SdfxPath() +
      "' extract --password-file '" + (root / "password").string() + "' '" + package.string() +
      "' -o '" + (mount / "dest").string() + "' " + extra + "; code=$?; cd '" + mount.string() +
      "' && find . -type f | sort > '" + listing.string() + "'; exit $code";
  SmallDiskRun result{RunTool({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script}), {}};
  result.Files = ReadContents(listing);
  return result;
}

TEST_F(SdfxHostileTest, ExtractRefusesWhatTheDestinationCannotHoldBeforeWritingAnything) {
  if (RunTool({"/usr/bin/unshare", "-m", "/bin/true"}).Code != 0) {
    GTEST_SKIP() << "needs root for a mount namespace";
  }
  const char* const kRefusal = "not enough space in";
  const struct {
    const char* what;
    std::int32_t bigSize;
    const char* extra;
    int code;
    bool refused;       // by the check, before anything was written
    const char* files;  // what the disk holds afterwards, or (not refused) at least holds
  } cases[] = {
      {"stated sizes above the free space", 3 << 20, "", 1, true, ""},
      // Then the disk fills up while big.bin is written; the file before it is complete. One
      // thread: with workers, big.bin may fill the disk before small.txt has its page.
      {"the check skipped", 3 << 20, "--no-space-check --threads 1", 1, false,
       "./dest/small.txt\n"},
      {"what fits", 300 << 10, "", 0, false, "./dest/big.bin\n./dest/small.txt\n"},
      // Only what will be written counts.
      {"a chosen entry that fits", 3 << 20, "small.txt", 0, false, "./dest/small.txt\n"},
  };
  for (const auto& c : cases) {
    PackageBuilder builder;
    builder.Add({"C:\\small.txt", "s", false, false, {}});
    builder.Add({"C:\\big.bin", std::string(static_cast<std::size_t>(c.bigSize), '\0'), true,
                 false, {}});
    builder.WriteTo(Package());
    const SmallDiskRun r = ExtractOntoASmallDisk(root_.Path(), Package(), c.extra);
    const std::string all = r.Run.Out + r.Run.Err;
    EXPECT_EQ(r.Run.Code, c.code) << c.what << ": " << all;
    EXPECT_EQ(all.find(kRefusal) != std::string::npos, c.refused) << c.what << ": " << all;
    if (c.refused) {
      EXPECT_EQ(r.Files, c.files) << c.what;
      const std::string needed = std::to_string(c.bigSize + 1) + " bytes, ";
      EXPECT_NE(all.find("the files need " + needed), std::string::npos) << all;
      EXPECT_NE(all.find(" bytes are free"), std::string::npos) << all;
    } else {
      EXPECT_NE(r.Files.find(c.files), std::string::npos) << c.what << ": " << r.Files;
    }
  }
}

// Links that stand in the destination before sdfx extract runs: the outside file is absent or
// unchanged afterwards, and the files around the refused entry are written.
TEST_F(SdfxHostileTest, ExtractWritesNothingThroughLinksInTheDestination) {
  const struct {
    const char* what;
    const char* link;
    const char* target;  // below outside
    const char* entry;
    const char* extra;
    int code;
  } cases[] = {
      {"a folder link", "link", "", "C:\\link\\x.txt", "", 3},
      {"a folder link, a new folder below it", "link", "", "C:\\link\\sub\\y.txt", "", 3},
      {"a file link, overwritten", "f.txt", "victim.txt", "C:\\f.txt", "--overwrite", 0},
      {"a dangling file link", "g.txt", "new.txt", "C:\\g.txt", "", 1},
  };
  for (const auto& c : cases) {
    const fs::path dest = root_ / "dest", outside = root_ / "outside";
    fs::remove_all(dest);
    fs::remove_all(outside);
    fs::create_directories(dest);
    fs::create_directories(outside);
    WriteContents(outside / "victim.txt", "the user's own");
    fs::create_symlink(outside / c.target, dest / c.link);
    PackageBuilder builder;
    builder.Add({c.entry, "hostile", false, false, {}});
    builder.Add({"C:\\after.txt", "after", false, false, {}});
    builder.WriteTo(Package());

    std::vector<std::string> extra{"-o", dest.string()};
    if (*c.extra) extra.push_back(c.extra);
    const ToolRun run = Sdfx("extract", extra);
    EXPECT_EQ(run.Code, c.code) << c.what << ": " << run.Err;
    std::vector<std::string> outsideFiles;
    for (const auto& item : fs::recursive_directory_iterator(outside)) {
      outsideFiles.push_back(item.path().lexically_relative(outside).string());
    }
    EXPECT_EQ(outsideFiles, std::vector<std::string>{"victim.txt"}) << c.what;
    EXPECT_EQ(ReadContents(outside / "victim.txt"), "the user's own") << c.what;
    if (c.code == 3) {
      EXPECT_EQ(ReadContents(dest / "after.txt"), "after") << c.what;
      EXPECT_NE(run.Err.find("a link stands in the destination: " + (dest / c.link).string()),
                std::string::npos)
          << c.what << ": " << run.Err;
    }
  }
}

}  // namespace
}  // namespace sdf::test
