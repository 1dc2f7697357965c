// sdfpack's password rules: the strength of the bytes that form the key, the refusal of a weak
// password, and generated passwords, which reach a person once and a file only when asked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/decryptor_image.h"
#include "tests/support/temp_folder.h"
#include "packing/password_generator.h"
#include "packing/password_strength.h"

namespace sdf::test {
namespace {

namespace fs = std::filesystem;

// At 27 bytes the whole phrase fits into the 32 key bytes, so a tail appended to it adds only its
// first five bytes to the key.
const char kStrong[] = "Tiger-Lantern-Oboe-61-Drift";
// Groups of four from the alphabet (no i, l, o, 0 or 1), joined by '-'. Checked by hand:
// <regex> draws maybe-uninitialized warnings from the sanitizer build.
bool IsGenerated(const std::string& password) {
  const std::string alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
  // Groups of four with a '-' between them make 5n - 1 characters, which leaves 4: four groups
  // have 19 characters. An empty string leaves 0 and is refused here, as is a lone group with a
  // '-' behind it, which has 5.
  if (password.size() % 5 != 4) return false;
  for (std::size_t i = 0; i < password.size(); ++i) {
    // Counting from 0, positions 4, 9, 14 and so on must hold the '-', and the others a character
    // of the alphabet.
    const bool separator = i % 5 == 4;
    if (separator ? password[i] != '-' : alphabet.find(password[i]) == std::string::npos)
      return false;
  }
  return true;
}

struct ToolResult {
  // No process can exit with -1, so a run that did not end normally cannot pass for one of the
  // expected codes.
  int Code = -1;
  std::string Out, Err;
};

class SdfpackPasswordTest : public ::testing::Test {
 protected:
  SdfpackPasswordTest() {
    // RunIn changes into this folder before a command, which is why the tests can name stub.exe
    // and f.txt without a path.
    WriteContents(Dir() / "stub.exe", DecryptorImage());
    WriteContents(Dir() / "f.txt", "contents");
  }
  fs::path Dir() const { return temp_.Path(); }

  // sdfpack with args, standard input empty; onTerminal: standard output and input a terminal.
  ToolResult Pack(const std::string& args, bool onTerminal = false) {
    const std::string tool = std::string(SDF_BINARY_DIR) + "/tools/sdfpack/sdfpack";
    // args come last, so a case can name another --decryptor behind the default one, as the
    // gone.exe case does.
    std::string command = "'" + tool + "' --decryptor stub.exe -o out.sdf " + args;
    // script runs the command on a pseudo-terminal, passes on its exit status (-e) and copies what
    // the terminal shows to its own output, so Out then holds the tool's standard error too. The
    // command stands in double quotes here: args for a terminal run must contain neither '"' nor
    // '$'.
    if (onTerminal) command = "script -qec \"" + command + "\" /dev/null";
    return RunIn(command);
  }
  ToolResult PackWith(const std::string& typed, const std::string& args) {
    // The password travels in a file, so the shell does not expand the '$' of an escape such as
    // "$67". pw.txt stays in the folder, where Opens can read the same typed text again.
    WriteContents(Dir() / "pw.txt", typed + "\n");
    return Pack("--password-file pw.txt " + args);
  }
  // sdfx test with the password file: 0 when the password opens the package.
  int Opens(const std::string& passwordFile) {
    const std::string tool = std::string(SDF_BINARY_DIR) + "/tools/sdfx/sdfx";
    return RunIn("'" + tool + "' test --password-file " + passwordFile + " out.sdf").Code;
  }
  // Every file in the folder but the fixture's own.
  std::set<std::string> NewFiles() const {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(Dir())) {
      const std::string name = item.path().filename().string();
      // out.txt and err.txt come from RunIn. pw.txt is not left out, so a test that calls PackWith
      // would find it among the names.
      if (name != "stub.exe" && name != "f.txt" && name != "out.txt" && name != "err.txt") {
        names.insert(name);
      }
    }
    return names;
  }

 private:
  ToolResult RunIn(const std::string& command) {
    // The redirections belong to the command behind &&, which runs after the change of folder, so
    // out.txt and err.txt land there.
    const std::string line =
        "cd '" + Dir().string() + "' && " + command + " </dev/null >out.txt 2>err.txt";
    const int status = std::system(line.c_str());
    ToolResult r;
    // system returns a wait status, not the exit code, so it has to be unpacked. WIFEXITED is
    // false for a shell killed by a signal and for the -1 that system gives when it cannot start
    // one.
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = ReadContents(Dir() / "out.txt");
    r.Err = ReadContents(Dir() / "err.txt");
    return r;
  }

  // Members are initialized before the constructor's body runs, and that body already writes into
  // this folder.
  TempFolder temp_;
};

TEST_F(SdfpackPasswordTest, WeakPasswordsAreRefusedUnlessAllowed) {
  // Exactly 32 letters fill the key, so no byte of a phrase behind them gets into it.
  const std::string weakKey(32, 'a');
  const struct {
    const char* What;
    std::string Typed;
    const char* Args;
    int Code;
    const char* Message;
  } cases[] = {
      {"a word", "geheim", "", 1, "too weak"},
      {"a word, allowed", "geheim", "--weak-password", 0, "bits: an offline guesser"},
      {"a strong phrase", kStrong, "", 0, "password strength about 9"},
      // the first 32 bytes are the key: what follows them cannot save a weak start
      {"weak key bytes, strong tail", weakKey + kStrong, "", 1, "only the first 32 bytes"},
      {"strong key bytes, weak tail", kStrong + std::string("aaaaaaaaaaaaaaa"), "", 0,
       "only the first 32 bytes"},
      // escapes are decoded before rating: "$41" is one letter, not three characters
      {"escapes of a weak word", "$67$65$68$65$69$6d", "", 1, "too weak"},
  };
  for (const auto& c : cases) {
    // The cases share one output name. A package left by an earlier case would make a refused one
    // look as if it had been written.
    fs::remove(Dir() / "out.sdf");
    const ToolResult r = PackWith(c.Typed, std::string(c.Args) + " f.txt");
    EXPECT_EQ(r.Code, c.Code) << c.What << ": " << r.Err;
    // Accepted passwords are checked for a message too: the warning and the rating go to standard
    // error while the exit code is 0.
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(fs::exists(Dir() / "out.sdf"), c.Code == 0) << c.What;
    if (c.Code == 0) {
      // pw.txt still holds this case's typed text, so sdfx must arrive at the same password bytes
      // from it as sdfpack did.
      EXPECT_EQ(Opens("pw.txt"), 0) << c.What;
    }
  }
}

TEST_F(SdfpackPasswordTest, GeneratedPasswordsAreReadableRandomAndStrong) {
  const struct {
    int Bits, Groups;
  } cases[] = {{60, 4}, {tools::kDefaultPasswordBits, 5}, {100, 6}, {118, 6}};
  for (const auto& c : cases) {
    // A character out of 31 carries log2(31), about 4.95 bits, and a group of four 19.8. Three
    // groups reach 59.45 and miss 60, so it takes four; five reach 99.1 and miss 100, so it takes
    // six, whose 118.9 also cover 118.
    EXPECT_EQ(tools::PasswordGroupsFor(c.Bits), c.Groups) << c.Bits;
    std::set<std::string> seen;
    std::set<char> characters;
    for (int i = 0; i < 40; ++i) {
      const std::string password = tools::GeneratePassword(c.Bits);
      EXPECT_TRUE(IsGenerated(password)) << password;
      EXPECT_EQ(password.size(), static_cast<std::size_t>(c.Groups * 5 - 1)) << password;
      // Six groups have 29 characters. Characters past the key's length would not add to its
      // strength.
      EXPECT_LE(password.size(), tools::kKeyBytes);
      EXPECT_GE(tools::EstimatePasswordStrength(password).Bits, c.Bits) << password;
      seen.insert(password);
      characters.insert(password.begin(), password.end());
    }
    EXPECT_EQ(seen.size(), 40u) << "repeats among " << c.Bits << "-bit passwords";
    // 40 draws of 16 or more characters miss one of 31 with a chance below 1e-100.
    EXPECT_EQ(characters.size(), sizeof tools::kPasswordAlphabet) << "the alphabet and '-'";
  }
  // One bit beyond either end of the range. 119 bits would take a seventh group, and 34 characters
  // no longer fit into the key.
  for (const int bits : {59, 119}) {
    EXPECT_THROW(tools::PasswordGroupsFor(bits), std::invalid_argument) << bits;
  }
}

TEST_F(SdfpackPasswordTest, GeneratedPasswordGoesToTheTerminalOnce) {
  const ToolResult r = Pack("--generate-password f.txt", /*onTerminal=*/true);
  ASSERT_EQ(r.Code, 0) << r.Out;
  const std::size_t shown = r.Out.find("Password: ");
  ASSERT_NE(shown, std::string::npos) << r.Out;
  const std::size_t from = shown + std::string("Password: ").size();
  // The terminal turns a line end into "\r\n", so '\r' has to end the password as well.
  const std::string password = r.Out.substr(from, r.Out.find_first_of(" \r\n", from) - from);
  EXPECT_TRUE(IsGenerated(password)) << password;
  EXPECT_EQ(r.Out.find(password), r.Out.rfind(password)) << "shown more than once";
  // This must come before shown.txt is written below, which would be listed as a new file.
  EXPECT_EQ(NewFiles(), std::set<std::string>{"out.sdf"}) << "written into a file";
  WriteContents(Dir() / "shown.txt", password + "\n");
  EXPECT_EQ(Opens("shown.txt"), 0);
}

TEST_F(SdfpackPasswordTest, GeneratedPasswordGoesIntoAPrivateFileOnlyWhenAsked) {
  const ToolResult r = Pack("--generate-password 100 --password-out secret.txt f.txt");
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::string line = ReadContents(Dir() / "secret.txt");
  ASSERT_FALSE(line.empty());
  // Only the line end is cut off. A second character behind the password would fail the length
  // check below.
  const std::string password = line.substr(0, line.size() - 1);
  EXPECT_TRUE(IsGenerated(password)) << password;
  EXPECT_EQ(password.size(), 29u);
  EXPECT_NE(r.Err.find("a random password of about 118 bits"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out.find(password), std::string::npos) << "printed into a pipe";
  EXPECT_EQ(r.Err.find(password), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((Dir() / "secret.txt").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode: read and write for the owner, nothing for
  // group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(Opens("secret.txt"), 0);
}

TEST_F(SdfpackPasswordTest, GeneratedPasswordWithNowhereToGoIsRefused) {
  // The file serves twice: as an output that already exists and as the password file of the case
  // that combines both options.
  WriteContents(Dir() / "taken.txt", "someone's file");
  const struct {
    const char* What;
    const char* Args;
    const char* Message;
  } cases[] = {
      {"no terminal, no file", "--generate-password f.txt", "would be lost"},
      {"a file that stands", "--generate-password --password-out taken.txt f.txt",
       "never overwritten"},
      {"too few bits", "--generate-password 40 --password-out p.txt f.txt", "60 to 118 bits"},
      {"and a password file", "--generate-password --password-file taken.txt f.txt",
       "exclude each other"},
      {"a file without generating", "--password-out p.txt f.txt", "needs --generate-password"},
      // the package cannot be made after all: its password must not outlive it
      {"no package", "--generate-password --password-out p.txt --decryptor gone.exe f.txt",
       "gone.exe"},
  };
  for (const auto& c : cases) {
    const ToolResult r = Pack(c.Args);
    EXPECT_EQ(r.Code, 1) << c.What;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.What << ": " << r.Err;
    // The cases share the folder, so a p.txt or out.sdf left by a refused run would fail its own
    // case and the later ones.
    EXPECT_EQ(NewFiles(), std::set<std::string>{"taken.txt"}) << c.What;
    EXPECT_EQ(ReadContents(Dir() / "taken.txt"), "someone's file") << c.What;
  }
}

// An unrated password (a build without an estimator) is never taken as strong.
TEST(PasswordStrengthTest, RefusesWhatIsWeakOrUnratedUnlessAllowed) {
  const struct {
    bool Rated;
    double Bits;
    bool Weak;
    const char* Refusal;  // empty: taken
  } cases[] = {
      {true, 59.9, false, "too weak"},     {true, 59.9, true, ""},
      {true, 60, false, ""},               {false, 0, false, "cannot rate a typed password"},
      {false, 0, true, ""},
  };
  for (const auto& c : cases) {
    tools::TPasswordStrength strength;
    strength.Rated = c.Rated;
    strength.Bits = c.Bits;
    const std::string refusal = tools::StrengthRefusal(strength, c.Weak);
    // An empty text needs its own comparison, because find("") succeeds at position 0 in whatever
    // refusal came back.
    if (*c.Refusal == '\0') {
      EXPECT_EQ(refusal, "") << c.Bits;
    } else {
      EXPECT_NE(refusal.find(c.Refusal), std::string::npos) << c.Bits << ": " << refusal;
      EXPECT_NE(refusal.find("--weak-password"), std::string::npos) << refusal;
    }
  }
}

TEST(PasswordStrengthTest, DurationsReadAsAPersonSaysThem) {
  const struct {
    double Seconds;
    const char* Text;
  } cases[] = {
      {0.2, "less than a second"},          {1, "about 1 second"},
      {89, "about 1 minute"},               {91, "about 2 minutes"},
      {3 * 86400.0, "about 3 days"},        {999 * 31557600.0, "about 999 years"},
      {2.4e6 * 31557600, "about 2.4 million years"},
      {3.5e11 * 31557600, "about 350 billion years"},
      {1e40, "more than a thousand trillion years"},
  };
  // Rounding goes to the nearest unit: 89 s are 1.48 minutes and read as 1, 91 s are 1.52 and read
  // as 2. The factor 31557600 is a year of 365.25 days in seconds.
  for (const auto& c : cases) EXPECT_EQ(tools::DescribeDuration(c.Seconds), c.Text) << c.Seconds;
}

}  // namespace
}  // namespace sdf::test
