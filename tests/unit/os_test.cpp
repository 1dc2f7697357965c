// The platform layer against the real file system: natively through os/posix, and under
// Wine through os/win32, from this one source.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "os/file.h"
#include "os/folder_chain.h"
#include "os/internal/temp_name.h"
#include "os/system.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using sdf::test::ReadContents;
using sdf::test::WriteContents;

namespace {

// Without a backslash find_last_of gives npos, and npos + 1 wraps round to 0, so the whole text
// comes back.
std::string NamePart(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// Each test works in a temporary folder of its own. At spells a name in it for os:: calls, root
// for std::filesystem, so what the layer under test did is checked through the standard library
// and not through itself.
class OsTest : public testing::Test {
 protected:
  std::string At(const std::string& name) const { return folder_.ProgramPath(name); }
  fs::path root() const { return folder_.Path(); }

  sdf::test::TempFolder folder_{"sdf_os"};
};

// A drive and a server's share are roots nobody can create, so they never stand in the chain: the
// share path ending in x\y gives only the folders x and y. A path that is nothing but such a root
// gives an empty chain. Doubled separators are kept as written and make no extra folder.
TEST(FolderChainTest, ListsCreatableFoldersOutermostFirst) {
  using Chain = std::vector<std::string>;
  const struct {
    const char* path;
    Chain chain;
  } cases[] = {
      {"C:\\a\\b", {"C:\\a", "C:\\a\\b"}},
      {"C:\\a\\b\\", {"C:\\a", "C:\\a\\b"}},
      {"a\\\\b", {"a", "a\\\\b"}},
      {"rel", {"rel"}},
      {"\\top\\sub", {"\\top", "\\top\\sub"}},
      {"\\\\server\\share\\x\\y", {"\\\\server\\share\\x", "\\\\server\\share\\x\\y"}},
      {"\\\\server\\share", {}},
      {"\\\\server", {}},
      {"C:\\", {}},
      {"C:", {}},
      {"", {}},
  };
  // Comparing whole vectors checks the order as well as the members, and the order matters because
  // a parent must be made before its child.
  for (const auto& c : cases) EXPECT_EQ(os::FolderChain(c.path), c.chain) << c.path;
}

TEST(ModulePathTest, NamesTheRunningProgram) {
  const std::string path = os::ModulePath();
  EXPECT_TRUE(os::FileExists(path)) << path;
  // The 14 characters are the length of "sdf_unit_tests"; whatever follows, such as an extension,
  // is left open. Renaming the test program breaks this line.
  EXPECT_EQ(NamePart(path).substr(0, 14), "sdf_unit_tests") << path;
}

TEST_F(OsTest, TempFolderExistsAndEndsInBackslash) {
  const std::string folder = os::TempFolder();
  ASSERT_FALSE(folder.empty());
  // The closing backslash lets a file name be appended directly, and the tests below compare this
  // text with everything up to a path's last backslash.
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(os::FolderExists(folder));
}

TEST_F(OsTest, TempFilesAreNewEmptyAndUnique) {
  const std::string first = os::CreateTempFile("raw");
  const std::string second = os::CreateTempFile("raw");
  const std::string long_prefix = os::CreateTempFile("decode");
  for (const std::string& path : {first, second, long_prefix}) {
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(os::FileExists(path)) << path;
    EXPECT_EQ(path.substr(0, path.find_last_of('\\') + 1), os::TempFolder()) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".tmp") << path;
    const os::FileHandle file = os::FileOpen(path, os::AccessRead);
    // Seeking to the end returns the position reached, which is the file's size, so 0 means empty.
    EXPECT_EQ(os::FileSeek(file, 0, os::SeekEnd), 0) << path;
    os::FileClose(file);
  }
  EXPECT_NE(first, second);
  EXPECT_EQ(NamePart(first).substr(0, 3), "raw");
  // Only three characters of the prefix, then the unique number in hexadecimal.
  const std::string name = NamePart(long_prefix);
  EXPECT_EQ(name.substr(0, 3), "dec");
  // Had all of "decode" been kept, index 3 would hold 'o', which is no hexadecimal digit. The cast
  // is needed because isxdigit is undefined for a negative char.
  EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(name[3]))) << name;
  // These files lie in the system's temporary folder, not in the fixture's, so nothing else here
  // removes them.
  for (const std::string& path : {first, second, long_prefix}) EXPECT_TRUE(os::RemoveFile(path));
  EXPECT_FALSE(os::FileExists(first));
}

TEST_F(OsTest, FolderAndFileExistenceAreDistinct) {
  fs::create_directory(root() / "folder");
  WriteContents(root() / "file.txt", "x");
  const struct {
    const char* name;
    bool folder;
    bool file;
  } cases[] = {{"folder", true, false}, {"file.txt", false, true}, {"missing", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(os::FolderExists(At(c.name)), c.folder) << c.name;
    EXPECT_EQ(os::FileExists(At(c.name)), c.file) << c.name;
  }
  // A trailing backslash does not hide a folder that exists.
  EXPECT_TRUE(os::FolderExists(At("folder\\")));
}

TEST_F(OsTest, CreateFoldersMakesEveryMissingParent) {
  EXPECT_TRUE(os::CreateFolders(At("a\\b\\c")));
  EXPECT_TRUE(fs::is_directory(root() / "a" / "b" / "c"));
  // Existing parents are fine, and so is a trailing backslash.
  EXPECT_TRUE(os::CreateFolders(At("a\\d\\")));
  EXPECT_TRUE(fs::is_directory(root() / "a" / "d"));
  // A path that stands already counts as success, so callers need not look first.
  EXPECT_TRUE(os::CreateFolders(At("a")));
}

TEST_F(OsTest, CreateFoldersCountsRelativePathsFromTheCurrentFolder) {
  // The current folder belongs to the whole process. It is put back before the first check, and
  // both results are kept in variables until then, so that a failing check cannot leave later
  // tests in this folder.
  const fs::path before = fs::current_path();
  fs::current_path(root());
  const bool created = os::CreateFolders("rel\\sub");
  const std::string current = os::CurrentFolder();
  fs::current_path(before);
  EXPECT_TRUE(created);
  EXPECT_TRUE(fs::is_directory(root() / "rel" / "sub"));
  EXPECT_EQ(current, sdf::test::ProgramPathOf(root()));
}

TEST_F(OsTest, CreateFoldersFailsWhereNoFolderCanBe) {
  WriteContents(root() / "file.txt", "x");
  // A file blocks the path once as a parent and once as the last part. The second case shows that
  // a name already taken is success only if a folder holds it.
  EXPECT_FALSE(os::CreateFolders(At("file.txt\\sub")));
  EXPECT_FALSE(os::CreateFolders(At("file.txt")));
  EXPECT_FALSE(os::CreateFolders(""));
  EXPECT_EQ(ReadContents(root() / "file.txt"), "x");
}

TEST_F(OsTest, RemoveFileDeletesFilesOnly) {
  WriteContents(root() / "file.txt", "x");
  fs::create_directory(root() / "folder");
  EXPECT_TRUE(os::RemoveFile(At("file.txt")));
  EXPECT_FALSE(fs::exists(root() / "file.txt"));
  // The file is gone by now: removing what does not exist is reported as a failure, not passed
  // over.
  EXPECT_FALSE(os::RemoveFile(At("file.txt")));
  EXPECT_FALSE(os::RemoveFile(At("folder")));
  EXPECT_TRUE(fs::is_directory(root() / "folder"));
}

TEST(TextCompareTest, IgnoresCaseOfWindows1252Letters) {
  // The umlaut literals are split because a hex escape takes every hexadecimal digit behind it:
  // without the gap the f after \xFC would become part of the number.
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Abbruch", "ABBRUCH", true},
      {"abbruch", "Abbruch", true},
      {"", "", true},
      {"Abbruch", "Abbruc", false},
      {"Dekomprimiere ", "Dekomprimiere", false},
      {"a", "", false},
      {"\xE4", "\xC4", true},                                    // ä Ä
      {"Pr\xFC" "fsummenfehler", "PR\xDC" "FSUMMENFEHLER", true},  // ü Ü
      {"\xE9t\xE9", "\xC9T\xC9", true},                          // é É
      {"\x9A", "\x8A", true},                                    // š Š
      {"\xE4", "a", false},
      {"\xE4", "\xF6", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::TextEqualsIgnoreCase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
    // Swapping the arguments catches a comparison that folds the case of one side only, or that
    // stops at the end of the shorter text.
    EXPECT_EQ(os::TextEqualsIgnoreCase(c.b, c.a), c.equal) << '"' << c.b << "\" vs \"" << c.a << '"';
  }
}

TEST_F(OsTest, ModeCreateMakesOrEmptiesTheFile) {
  WriteContents(root() / "old.bin", "previous contents");
  for (const char* name : {"old.bin", "new.bin"}) {
    const os::FileHandle file = os::FileOpen(At(name), os::ModeCreate);
    ASSERT_NE(file, os::kInvalidHandle) << name;
    // For old.bin this shows that its 17 old bytes went at the opening, before anything was
    // written.
    EXPECT_EQ(os::FileSeek(file, 0, os::SeekEnd), 0) << name;
    EXPECT_EQ(os::FileWrite(file, "abc", 3), 3);
    // The handle has one position for reading and writing. It stands at 3 after the write, so
    // without the rewind the read would find nothing.
    EXPECT_EQ(os::FileSeek(file, 0, os::SeekBegin), 0);
    char back[4] = {};
    // Four bytes are asked for and three exist: a read at the end of the file is short, not
    // failed. The fourth byte of back stays zero and ends the text for the comparison.
    EXPECT_EQ(os::FileRead(file, back, 4), 3);  // the same handle reads
    EXPECT_STREQ(back, "abc");
    os::FileClose(file);
    EXPECT_EQ(ReadContents(root() / name), "abc") << name;
  }
}

// A temporary file opened with ModeTemporary is written, rewound and read through its one
// handle, and is gone once that handle closes: no step deletes it by name.
TEST_F(OsTest, ModeTemporaryFilesGoWithTheirHandle) {
  const std::string path = os::CreateTempFile("dec");
  ASSERT_FALSE(path.empty());
  const os::FileHandle file = os::FileOpen(path, os::ModeTemporary);
  ASSERT_NE(file, os::kInvalidHandle);
  EXPECT_EQ(os::FileWrite(file, "plain", 5), 5);
  EXPECT_EQ(os::FileSeek(file, 0, os::SeekBegin), 0);
  char back[6] = {};
  EXPECT_EQ(os::FileRead(file, back, 5), 5);
  EXPECT_STREQ(back, "plain");
  os::FileClose(file);
  EXPECT_FALSE(os::FileExists(path));
  // ModeTemporary takes over a file that exists and makes none, which is why CreateTempFile has to
  // come first.
  EXPECT_EQ(os::FileOpen(At("missing.tmp"), os::ModeTemporary), os::kInvalidHandle);
}

// Made open in one call: named as CreateTempFile names them, apart from each other while both
// are open, and gone once their handles close.
TEST_F(OsTest, TempFilesMadeOpenGoWithTheirHandle) {
  std::string first, second;
  const os::FileHandle a = os::CreateOpenTempFile("decode", first);
  const os::FileHandle b = os::CreateOpenTempFile("decode", second);
  ASSERT_NE(a, os::kInvalidHandle);
  ASSERT_NE(b, os::kInvalidHandle);
  // Neither handle is closed yet, so both files still stand and the second call had to find
  // another name.
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    EXPECT_EQ(path.substr(0, path.find_last_of('\\') + 1), os::TempFolder()) << path;
    const std::string name = NamePart(path);
    EXPECT_EQ(name.substr(0, 3), "dec") << path;
    // The first character after the prefix that is no hexadecimal digit must be the dot of the
    // extension. In "dec1A2F.tmp", 11 characters long, that is index 7, which is 11 - 4.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEFabcdef", 3), name.size() - 4) << path;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << path;
  }
  EXPECT_EQ(os::FileWrite(a, "plain", 5), 5);
  EXPECT_EQ(os::FileSeek(a, 0, os::SeekBegin), 0);
  char back[6] = {};
  EXPECT_EQ(os::FileRead(a, back, 5), 5);
  EXPECT_STREQ(back, "plain");
  os::FileClose(a);
  os::FileClose(b);
  EXPECT_FALSE(os::FileExists(first));
  EXPECT_FALSE(os::FileExists(second));
}

TEST_F(OsTest, ModeCreateNewMakesAFileOnlyWhereNothingStands) {
  WriteContents(root() / "old.bin", "previous contents");
  fs::create_directory(root() / "folder");
  const os::FileHandle file = os::FileOpen(At("new.bin"), os::ModeCreateNew);
  ASSERT_NE(file, os::kInvalidHandle);
  EXPECT_EQ(os::FileWrite(file, "abc", 3), 3);
  EXPECT_EQ(os::FileSeek(file, 0, os::SeekBegin), 0);
  char back[4] = {};
  EXPECT_EQ(os::FileRead(file, back, 4), 3);
  EXPECT_STREQ(back, "abc");
  os::FileClose(file);
  EXPECT_EQ(ReadContents(root() / "new.bin"), "abc");
  // new.bin was made by this very mode a moment ago and is now as taken as the others; a folder
  // blocks the name too.
  for (const char* taken : {"old.bin", "new.bin", "folder"}) {
    EXPECT_EQ(os::FileOpen(At(taken), os::ModeCreateNew), os::kInvalidHandle) << taken;
  }
  EXPECT_EQ(ReadContents(root() / "old.bin"), "previous contents");
  EXPECT_EQ(ReadContents(root() / "new.bin"), "abc");
  EXPECT_TRUE(fs::is_directory(root() / "folder"));
}

TEST_F(OsTest, OpeningAMissingFileGivesAnInertInvalidHandle) {
  // Joining two 16-bit flags with | gives an int, and the elements of a braced list in a range-for
  // must share one type, hence the conversion.
  for (std::uint16_t mode : {os::AccessRead, std::uint16_t(os::AccessRead | os::ShareDenyNone),
                             os::AccessReadWrite}) {
    const os::FileHandle file = os::FileOpen(At("missing.bin"), mode);
    EXPECT_EQ(file, os::kInvalidHandle) << mode;
    // Every call must take the invalid handle and answer with its failure value: 0 bytes, position
    // -1 or false. Closing it must do no harm either, so code can close without asking whether the
    // opening worked.
    char byte = 0;
    EXPECT_EQ(os::FileRead(file, &byte, 1), 0);
    EXPECT_EQ(os::FileWrite(file, &byte, 1), 0);
    EXPECT_EQ(os::FileSeek(file, 0, os::SeekEnd), -1);
    EXPECT_FALSE(os::FileSetEnd(file));
    os::FileClose(file);
  }
  // Read-write access alone does not create a file.
  EXPECT_FALSE(fs::exists(root() / "missing.bin"));
}

TEST_F(OsTest, SharedReadSeesWhatAnotherHandleWrites) {
  WriteContents(root() / "shared.bin", "");
  const std::string path = At("shared.bin");
  // Both openings must share: on Windows a second opening is refused when either side's sharing
  // excludes the other's access.
  const os::FileHandle writer = os::FileOpen(path, os::AccessReadWrite | os::ShareDenyNone);
  const os::FileHandle reader = os::FileOpen(path, os::AccessRead | os::ShareDenyNone);
  ASSERT_NE(writer, os::kInvalidHandle);
  ASSERT_NE(reader, os::kInvalidHandle);
  EXPECT_EQ(os::FileWrite(writer, "shared", 6), 6);
  char back[7] = {};
  // Each handle has its own position. The writer stands at 6 now, the reader still at 0, so it
  // reads the text from its start without a seek.
  EXPECT_EQ(os::FileRead(reader, back, 6), 6);
  EXPECT_STREQ(back, "shared");
  // The reader cannot write.
  EXPECT_EQ(os::FileWrite(reader, "x", 1), 0);
  os::FileClose(reader);
  os::FileClose(writer);
}

TEST_F(OsTest, SeekAndSetEndFollowThe32BitPositions) {
  WriteContents(root() / "data.bin", "0123456789");
  const os::FileHandle file = os::FileOpen(At("data.bin"), os::AccessReadWrite);
  ASSERT_NE(file, os::kInvalidHandle);
  // The file has 10 bytes: 2 before the end is 8, and 3 back from there is 5.
  EXPECT_EQ(os::FileSeek(file, -2, os::SeekEnd), 8);
  EXPECT_EQ(os::FileSeek(file, -3, os::SeekCurrent), 5);
  // A position before the start and an origin that is none of the three are both refused with -1.
  EXPECT_EQ(os::FileSeek(file, -1, os::SeekBegin), -1);
  EXPECT_EQ(os::FileSeek(file, 0, 3), -1);
  EXPECT_EQ(os::FileSeek(file, 0, os::SeekCurrent), 5);  // failures leave the position
  char byte = 0;
  EXPECT_EQ(os::FileRead(file, &byte, 1), 1);
  EXPECT_EQ(byte, '5');
  // Nothing is written at 20, so the file keeps its 10 bytes and the read there gets 0.
  EXPECT_EQ(os::FileSeek(file, 20, os::SeekBegin), 20);  // beyond the end is a position
  EXPECT_EQ(os::FileRead(file, &byte, 1), 0);
  EXPECT_EQ(os::FileSeek(file, 4, os::SeekBegin), 4);
  // The file is cut at the current position, so the seek to 4 decides that "0123" remains.
  EXPECT_TRUE(os::FileSetEnd(file));
  EXPECT_EQ(os::FileSeek(file, 0, os::SeekEnd), 4);
  os::FileClose(file);
  EXPECT_EQ(ReadContents(root() / "data.bin"), "0123");
}

}  // namespace

namespace sdf {
namespace {

// The digits are upper case hexadecimal without leading zeros, so the suffix grows with the
// number, up to four digits for 0xFFFF, the largest 16-bit value.
TEST(TempFileSuffixTest, SpellsTheNumberAsGetTempFileNameDoes) {
  const struct {
    unsigned number;
    const char* suffix;
  } cases[] = {{1, "1.tmp"},       {0xA, "A.tmp"},       {0x10, "10.tmp"},
               {0x1A2F, "1A2F.tmp"}, {0xFFFF, "FFFF.tmp"}};
  for (const auto& c : cases) EXPECT_EQ(os::TempFileSuffix(c.number), c.suffix) << c.number;
}

}  // namespace
}  // namespace sdf
