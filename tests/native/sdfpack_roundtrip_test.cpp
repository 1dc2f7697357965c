// sdfpack and sdfx as a user runs them, with the library readers checking what sdfpack wrote.
#include <cstdio>

#include "tests/native/tool_fixture.h"
#include "packing/calm_design.h"
#include "packing/picture.h"
#include "packing/writer.h"

namespace sdf {
namespace {

using namespace sdf::test;
using SdfpackRoundTrip = ToolTest;

TEST_F(SdfpackRoundTrip, StoresFilesAndFoldersUnderADriveRootInNameOrder) {
  Spill(Dir() / "d" / "empty.txt", "");
  // 5004 bytes that compress well, against the random bytes below that do not: the two show both
  // ways of storing contents.
  Spill(Dir() / "d" / "text.txt", std::string(5000, 'a') + "tail");
  Spill(Dir() / "d" / "sub" / "noise.bin", test::RandomBytes(777, 7));
  Spill(Dir() / "abcdefghi.txt", "name of exactly 16 bytes");  // "C:\abcdefghi.txt"
  // The literal is split because a hex escape takes in all hex digits that follow it, and the 'e'
  // would become part of \x9F.
  Spill(Dir() / "Gr\xC3\xBC\xC3\x9F" "e.txt", "umlauts");
  ASSERT_EQ(Pack(kPassword, "d abcdefghi.txt Gr\xC3\xBC\xC3\x9F" "e.txt").Code, 0);

  const Read r = ReadPackage(Dir() / "out.sdf", kPassword);
  ASSERT_TRUE(r.Magic);
  // The package starts with the decryptor's bytes unchanged.
  EXPECT_EQ(test::ReadContents(Dir() / "out.sdf").compare(0, test::DecryptorImage().size(),
                                                          test::DecryptorImage()),
            0);
  // Sorted by the stored names' bytes, whatever order the inputs and the folder came in.
  ASSERT_EQ(r.Entries.size(), 5u);
  // Upper-case 'G' is 0x47 and sorts before 'a' and 'd', although this file was named last. Within
  // d the order is empty.txt, sub, text.txt.
  EXPECT_EQ(r.Entries[0].Name, "C:\\Gr\xFC\xDF" "e.txt");  // Windows-1252 in the package
  EXPECT_EQ(r.Entries[1].Name.size(), 16u);
  EXPECT_EQ(r.Entries[1].NameBlockSize, 32u);  // a full block gets one more for the zero
  EXPECT_EQ(r.Entries[1].Contents, "name of exactly 16 bytes");
  EXPECT_EQ(r.Entries[2].Name, "C:\\d\\empty.txt");
  // Empty contents take no block at all, unlike a name, which gets at least one.
  EXPECT_EQ(r.Entries[2].Header.StoredSize, 0);
  EXPECT_EQ(r.Entries[3].Name, "C:\\d\\sub\\noise.bin");
  EXPECT_FALSE(IsPacked(r.Entries[3].Header));  // random bytes do not shrink
  // 777 bytes are filled up to the next multiple of 16, which is 49 blocks or 784 bytes.
  EXPECT_EQ(r.Entries[3].Header.StoredSize, 784);
  EXPECT_EQ(r.Entries[3].Contents, test::RandomBytes(777, 7));
  EXPECT_EQ(r.Entries[4].Name, "C:\\d\\text.txt");
  EXPECT_TRUE(IsPacked(r.Entries[4].Header));
  EXPECT_EQ(r.Entries[4].Contents, std::string(5000, 'a') + "tail");
  // PackedSize is the exact length of the zlib stream, so the reader can tell it from the padding
  // behind it.
  EXPECT_EQ(r.Entries[4].Header.PackedSize, static_cast<std::int32_t>(
                ZlibCompress(r.Entries[4].Contents, tools::kDefaultLevel).size()));

  const ToolResult list = Sdfx("list", kPassword);
  EXPECT_EQ(list.Code, 0) << list.Err;
  EXPECT_NE(list.Out.find("C:\\Gr\xC3\xBC\xC3\x9F" "e.txt"), std::string::npos);  // UTF-8 shown
  EXPECT_NE(list.Out.find("5 entries"), std::string::npos);
  const ToolResult check = Sdfx("test", kPassword);
  EXPECT_EQ(check.Code, 0) << check.Err;
  // The sum counts original sizes, not stored ones: 0 + 5004 + 777 + 24 + 7 = 5812.
  EXPECT_NE(check.Out.find("5 entries, 5812 bytes"), std::string::npos) << check.Out;
}

TEST_F(SdfpackRoundTrip, NoEntriesAndAllTextsEmpty) {
  // Without the option an empty list of inputs is taken as a mistake, and the message has to name
  // the way to allow it.
  const ToolResult refused = Pack(kPassword, "");
  EXPECT_EQ(refused.Code, 1);
  EXPECT_NE(refused.Err.find("--allow-empty"), std::string::npos) << refused.Err;
  ASSERT_EQ(Pack(kPassword, "--allow-empty").Code, 0);
  const Read r = ReadPackage(Dir() / "out.sdf", kPassword);
  EXPECT_TRUE(r.Entries.empty());
  EXPECT_FALSE(r.Notice);
  EXPECT_EQ(r.Picture, tools::DefaultPicture(tools::CalmDesign()));
  const ToolResult info = Run("sdfx", "info out.sdf");
  EXPECT_EQ(info.Code, 0);
  int pictureStored = 0;
  const auto picture = info.Out.find("picture: ");
  // The position is used as an offset into the text on the next line, so the test has to stop here
  // if nothing was found.
  ASSERT_NE(picture, std::string::npos) << info.Out;
  ASSERT_EQ(std::sscanf(info.Out.c_str() + picture, "picture: %d bytes stored", &pictureStored), 1);
  // The picture's stored size is read from sdfx info, so this also checks that the tool and the
  // library reader agree about it.
  EXPECT_EQ(r.RichTextTail, 136 + pictureStored);
  EXPECT_EQ(r.LinkUrl, "about:blank");
  EXPECT_EQ(r.LinkCaption, "out.sdf");
  EXPECT_NE(info.Out.find("kind: archive"), std::string::npos);
  EXPECT_NE(info.Out.find("entries: 0"), std::string::npos);
  // With no entries the body is nothing but the four-byte entry count.
  EXPECT_NE(info.Out.find("body size: 4"), std::string::npos);
  EXPECT_EQ(Sdfx("test", kPassword).Code, 0);
}

TEST_F(SdfpackRoundTrip, PasswordsAreTypedTextDecodedLikeTheWindow) {
  Spill(Dir() / "f.txt", "x");
  struct Case {
    const char* Typed;       // at packing
    std::string Decoded;     // what the digest and key see
    const char* OtherTyped;  // typed at the other end, same bytes
  };
  const Case cases[] = {
      {"a$$b$41$e4", std::string("a$bA\xE4"), "a$$bA\xC3\xA4"},
      {"$00zero", std::string("\0zero", 5), "$00zero"},
  };
  for (const Case& c : cases) {
    // These passwords are too short to pass the strength check, so it has to be switched off.
    ASSERT_EQ(Pack(c.Typed, "--weak-password f.txt").Code, 0) << c.Typed;
    // ReadPackage takes the decoded bytes, sdfx the typed text. In the first case "$$" stands for
    // '$', "$41" for 'A' and "$e4" for the byte 0xE4, which a typed UTF-8 a-umlaut also becomes.
    EXPECT_TRUE(ReadPackage(Dir() / "out.sdf", c.Decoded).DigestMatches) << c.Typed;
    EXPECT_EQ(Sdfx("list", c.OtherTyped).Code, 0) << c.Typed;
    EXPECT_EQ(Sdfx("list", std::string(c.Typed) + "x").Code, 2) << c.Typed;
  }
  EXPECT_EQ(Sdfx("list", "a$$b$4").Code, 1);  // a broken escape is no password at all
}

TEST_F(SdfpackRoundTrip, FortyBytePasswordKeysWithItsFirst32) {
  Spill(Dir() / "f.txt", "forty");
  const std::string password = "0123456789012345678901234567890123456789";
  ASSERT_EQ(Pack(password, "--weak-password f.txt").Code, 0);
  // Another password of 40 bytes that agrees in the first 32 and differs in the last 8: same key,
  // other digest.
  const std::string sameKey = password.substr(0, 32) + "########";
  const Read r = ReadPackage(Dir() / "out.sdf", sameKey);
  EXPECT_FALSE(r.DigestMatches);  // refused by the digest although the key would fit
  EXPECT_EQ(Sdfx("test", sameKey).Code, 2);
  EXPECT_EQ(Sdfx("test", password).Code, 0);

  // The other password's key opens the entries all the same: only 32 bytes are the key.
  const Read walked = ReadPackage(Dir() / "out.sdf", sameKey, true);
  ASSERT_EQ(walked.Entries.size(), 1u);
  EXPECT_EQ(walked.Entries[0].Contents, "forty");
}

TEST_F(SdfpackRoundTrip, SetupEnglishPictureDescriptionLinksAndColours) {
  Spill(Dir() / "setup.exe", "MZ setup");
  Spill(Dir() / "readme.txt", "read me");
  // A BMP of the box's size comes through as it was.
  Spill(Dir() / "pic.bmp", tools::DefaultPicture(InitialDesign()));
  // Braces and backslashes have a meaning in RTF, so they must come out escaped; the line end must
  // become a \par.
  Spill(Dir() / "about.txt", "Gr\xC3\xBC\xC3\x9F" "e {braces} back\\slash\nline two");
  // A comment line, a hex value with spaces around '=' and a decimal one without: the reader of
  // colour files has to take each of them.
  Spill(Dir() / "colors.ini", "# colours\nLinkColor = 0x123456\nOkButtonColor=255\n");
  // The length 11 is given because a plain literal would end at the zero: 4 bytes, the zero and 6
  // hidden ones.
  Spill(Dir() / "notice.bin", std::string("Yes?\0hidden", 11));
  ASSERT_EQ(Pack(kPassword, "--setup --language en --picture pic.bmp --description about.txt "
                       "--link-url https://example.org/ --link-caption 'Ex\xC3\xA4mple' "
                       "--notice-file notice.bin --colors colors.ini "
                       "--run setup.exe --run ./readme.txt setup.exe readme.txt")
                .Code,
            0);
  const Read r = ReadPackage(Dir() / "out.sdf", kPassword);
  EXPECT_TRUE(r.InstallMode);
  EXPECT_EQ(r.Design.Language, 1);
  EXPECT_EQ(r.Design.LinkColor, 0x123456u);
  EXPECT_EQ(r.Design.OkButtonColor, 255u);
  EXPECT_EQ(r.Design.ExitButtonColor, tools::CalmDesign().ExitButtonColor);  // untouched: default
  EXPECT_EQ(r.Picture, tools::DefaultPicture(InitialDesign()));
  EXPECT_EQ(r.RichText.compare(0, 5, "{\\rtf"), 0);
  // Letters outside ASCII are written as \' and their Windows-1252 code in hex: fc and df.
  EXPECT_NE(r.RichText.find("Gr\\'fc\\'dfe \\{braces\\} back\\\\slash\\par"), std::string::npos)
      << r.RichText;
  EXPECT_EQ(r.LinkUrl, "https://example.org/");
  EXPECT_EQ(r.LinkCaption, "Ex\xE4mple");
  ASSERT_TRUE(r.Notice);
  EXPECT_EQ(*r.Notice, "Yes?");  // ends at the zero byte
  // Each text takes four bytes on top of its own: 20 for the address, 7 for the caption in
  // Windows-1252 and all 11 of the notice, although it reads as "Yes?". Together that is 50.
  EXPECT_EQ(r.NoticeTail, r.RichTextTail + 4 + 20 + 4 + 7 + 4 + 11);
  ASSERT_EQ(r.Entries.size(), 2u);
  // Sorted, readme.txt comes first: only the last --run is marked, so that it is the one started.
  EXPECT_EQ(r.Entries[0].Header.RunAfterExtract, 1);
  EXPECT_EQ(r.Entries[1].Header.RunAfterExtract, 0);

  const ToolResult list = Sdfx("list", kPassword);
  EXPECT_NE(list.Out.find("started after extraction: C:\\readme.txt"), std::string::npos)
      << list.Out;
  const ToolResult info = Run("sdfx", "info out.sdf");
  EXPECT_NE(info.Out.find("kind: setup"), std::string::npos);
  EXPECT_NE(info.Out.find("language: 1"), std::string::npos);
  EXPECT_NE(info.Out.find("LinkColor = 0x00123456"), std::string::npos);
  EXPECT_NE(info.Out.find("link caption: \"Ex\xC3\xA4mple\""), std::string::npos);

  // An .rtf description is stored as it is.
  Spill(Dir() / "about.rtf", "{\\rtf1 as is}");
  ASSERT_EQ(Pack(kPassword, "--allow-empty --description about.rtf").Code, 0);
  EXPECT_EQ(ReadPackage(Dir() / "out.sdf", kPassword).RichText, "{\\rtf1 as is}");
}

TEST_F(SdfpackRoundTrip, SdfxTellsDamageFromAWrongPasswordAndFromNoPackage) {
  Spill(Dir() / "a.txt", std::string(3000, 'a'));
  Spill(Dir() / "b.txt", "bbb");
  ASSERT_EQ(Pack(kPassword, "a.txt b.txt").Code, 0);
  const std::string good = test::ReadContents(Dir() / "out.sdf");
  // The offsets below count from here, where the first entry begins: a 16-byte header with the
  // stored size at 8, then the name length at 16, then the name block.
  const std::size_t body = test::DecryptorImage().size() + 4;  // the decryptor, then EntryCount

  struct Case {
    const char* What;
    std::size_t Offset;
    std::int32_t Value;
    int Code;
  };
  const Case cases[] = {
      {"name length 0", body + 16, 0, 3},
      {"name length not a multiple of 16", body + 16, 33, 3},
      {"stored size past the body", body + 8, 0x10000, 3},
      {"entry count beyond the body", body - 4, 99, 3},
  };
  for (const Case& c : cases) {
    std::string file = good;
    // A patch keeps the file's length, so only the one field disagrees with the rest. The
    // password's digest is left alone, which is why the expected code is 3 and not 2.
    test::PatchLe32(file, static_cast<std::int64_t>(c.Offset), c.Value);
    Spill(Dir() / "bad.sdf", file);
    const ToolResult r = Sdfx("test", kPassword, "bad.sdf");
    EXPECT_EQ(r.Code, c.Code) << c.What << ": " << r.Err;
    EXPECT_NE(r.Err.find("damaged package"), std::string::npos) << c.What << ": " << r.Err;
  }
  std::string zlibDamaged = good;
  // This skips the header (16), the name length (4) and the name block (16, as "C:\a.txt" has 8
  // bytes) and flips one bit of the sixth byte of the contents. No size field is wrong, so the
  // damage shows only when the contents are read.
  zlibDamaged[body + 16 + 4 + 16 + 5] ^= 0x40;  // inside the first entry's encrypted contents
  Spill(Dir() / "bad.sdf", zlibDamaged);
  EXPECT_EQ(Sdfx("test", kPassword, "bad.sdf").Code, 3);

  // From here on the undamaged out.sdf is used again: 2 stands for a wrong password, 6 for a file
  // that is no package, 1 for a missing file or an unknown command.
  EXPECT_EQ(Sdfx("test", "wrong").Code, 2);
  EXPECT_NE(Sdfx("list", "wrong").Err.find("wrong password"), std::string::npos);
  EXPECT_EQ(Run("sdfx", "info stub.exe").Code, 6);  // not a package: no damage to speak of
  EXPECT_EQ(Run("sdfx", "info missing.sdf").Code, 1);
  EXPECT_EQ(Run("sdfx", "frobnicate out.sdf").Code, 1);
}

TEST_F(SdfpackRoundTrip, SdfpackRefusesWhatAPackageCannotHold) {
  Spill(Dir() / "\xE6\x97\xA5\xE6\x9C\xAC.txt", "no Windows-1252 name");
  Spill(Dir() / "ok.txt", "ok");
  Spill(Dir() / "big.bin", "");
  // 2147483648 bytes are one more than a signed 32-bit size can hold. The shift is done in
  // uintmax_t because 1 << 31 does not fit an int.
  fs::resize_file(Dir() / "big.bin", std::uintmax_t{1} << 31);  // sparse: nothing is written
  struct Case {
    const char* What;
    const char* Args;
    const char* Message;
  };
  const Case cases[] = {
      {"unreadable input", "nothing-here.txt", "cannot read nothing-here.txt"},
      {"name outside Windows-1252", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "does not fit Windows-1252"},
      {"path leaving its folder", "../x.txt", "\"..\""},
      {"--run naming no input", "--run other.txt ok.txt", "names no packed file"},
      {"unknown colour", "--colors ok.txt ok.txt", "line 1"},
      {"file over 2 GiB", "ok.txt big.bin", "over the format's 2 GiB limit"},
      {"a package without files", "", "--allow-empty"},
  };
  // A refusal must leave no output even when a good file comes before the bad one, as ok.txt does
  // before big.bin. out.sdf is not removed between cases, so one left behind would also fail those
  // that follow.
  for (const Case& c : cases) {
    const ToolResult r = Pack(kPassword, c.Args);
    EXPECT_EQ(r.Code, 1) << c.What;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_FALSE(fs::exists(Dir() / "out.sdf")) << c.What;
  }
}

}  // namespace
}  // namespace sdf
