// The program's texts: the table in both languages byte for byte, the key match, and the texts
// a run shows in the status line, the caption and its boxes.
#include <algorithm>
#include <functional>

#include "tests/support/flow_fixture.h"
#include "ui/progress_texts.h"
#include "ui/texts.h"

namespace sdf::test {
namespace {

// One row of the table: the key the program asks with and the text expected in each language.
struct TextCase {
  const char* Key;
  const char* German;
  const char* English;
  bool GermanIsKey;  // German gives the caller's own spelling back
};

// Key and German text often agree, but not always: "Installation" gives "Installationsmodus".
// Literals are split after \xFC where the next letter, such as f or b, is a hex digit and would be
// read as part of the escape.
const TextCase kTable[] = {
    {"Entschl\xFCssle", "Entschl\xFCssle", "Decrypting", true},
    {"Initialisierung...", "Initialisierung...", "Initializing...", true},
    {"Keine g\xFCltige Zarazizozeved-Datei", "Keine g\xFCltige Zarazizozeved-Datei",
     "Not a valid SDF-File", true},
    {"SDF Fehler", "SDF Fehler", "SDF-Error", true},
    {"Pr\xFC" "fsummenfehler",
     "Pr\xFC" "fsummenfehler",
     "Checksum not valid", true},
    {"Bitte etwas Geduld...", "Bitte etwas Geduld...", "Please be patient...", true},
    {"Fehler beim Entschl\xFCsseln!",
     "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
     "bertragen worden",
     "An error occured during decryption!. May be SDF-File is corrupted", false},
    {"Dateien entschl\xFCsselt", "Dateien entschl\xFCsselt", "Files decrypted", true},
    {"Hinweis", "Hinweis", "Hint", true},
    {"Dekomprimiere ", "Dekomprimiere ", "Decompressing ", true},
    {"Falsches Format", "Falsches Format", "Wrong file format", true},
    {"Installation", "Installationsmodus", "Setup mode", false},
    {"Sie m\xFCssen ein Passwort eingeben!", "Sie m\xFCssen ein Passwort eingeben!",
     "You must enter a password!", true},
    {"Passwort:", "Passworteingabe", "Password", false},
    {"Zielverzeichnis", "Zielverzeichnis", "Destination", false},
    {"OK", "OK", "OK", true},
    {"Turbo", "Turbo", "Turbo", false},
    {"Beenden", "Beenden", "Exit", false},
    {"Abbruch", "Abbruch", "Cancel", false},
};

// Windows-1252 upper case: ASCII and the accented letters (the umlauts among them).
std::string Upper(std::string text) {
  // Lower and upper case lie 0x20 apart in both ranges, so \xFC becomes \xDC. 0xF7 is left out
  // because it is the division sign, and 0xFF because its capital is not 0x20 below it.
  for (char& c : text) {
    // Where char is signed, \xFC would be negative and fail both range checks; the cast prevents
    // that.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
      c = static_cast<char>(u - 0x20);
    }
  }
  return text;
}

// Language bytes other than the two known ones give an empty text for a key of the table, not the
// German one.
TEST(Texts, EveryRowInBothLanguagesByteForByte) {
  for (const TextCase& row : kTable) {
    SCOPED_TRACE(row.Key);
    EXPECT_EQ(TranslateText(LanguageGerman, row.Key), row.German);
    EXPECT_EQ(TranslateText(LanguageEnglish, row.Key), row.English);
    EXPECT_EQ(TranslateText(2, row.Key), "");
    EXPECT_EQ(TranslateText(255, row.Key), "");
  }
}

// Tries each key in capitals and as it stands. "HINWEIS" comes back as "HINWEIS" in German because
// that row gives the key back, while "BEENDEN" becomes "Beenden" from the table.
TEST(Texts, KeysMatchWhateverTheirLetterCase) {
  for (const TextCase& row : kTable) {
    for (const std::string& spelled : {Upper(row.Key), std::string(row.Key)}) {
      SCOPED_TRACE(spelled);
      EXPECT_EQ(TranslateText(LanguageGerman, spelled), row.GermanIsKey ? spelled : row.German);
      EXPECT_EQ(TranslateText(LanguageEnglish, spelled), row.English);
    }
  }
  // Lower-case spellings, which the loop does not cover: one row with its own German text, one
  // that returns the caller's spelling.
  EXPECT_EQ(TranslateText(LanguageGerman, "abbruch"), "Abbruch");
  EXPECT_EQ(TranslateText(LanguageGerman, "pr\xFC" "fsummenfehler"), "pr\xFC" "fsummenfehler");
}

// Near misses count as outside: "Dekomprimiere" lacks the key's final blank, and "Entschl\xDCssle
// " has one too many. Here even the unknown language 2 returns the text, where a key of the table
// would give an empty one.
TEST(Texts, TextsOutsideTheTableComeBackUnchanged) {
  for (const char* text :
       {"Passwort", "Dekomprimiere", "Zielverzeichnis:", "Entschl\xDCssle ", "", "Belmorex \xA9"}) {
    for (std::uint8_t language : {0, 1, 2}) {
      EXPECT_EQ(TranslateText(language, text), text) << text << " " << int(language);
    }
  }
}

// 2 of 3 is 66.67 percent and shows as 66. 1599 of 1600 stays at 99, so 100 appears only when
// everything is done.
TEST(Texts, PercentagesAreTruncated) {
  EXPECT_EQ(WholePercent(2, 3), 66);
  EXPECT_EQ(WholePercent(1599, 1600), 99);
  EXPECT_EQ(WholePercent(1600, 1600), 100);
  EXPECT_EQ(PercentCaption(42), "42 %");
}

class RunTexts : public FlowTest, public ::testing::WithParamInterface<std::uint8_t> {};

// Compares the whole history of the status line, so order and repetition count. The first entry
// shows decrypting, decompressing and decrypting again; the second, added without the flag, shows
// a single line.
TEST_P(RunTexts, StatusLineFollowsTheEntries) {
  const bool german = GetParam() == LanguageGerman;
  Package.Design.Language = GetParam();
  Package.Add(Entry("C:\\docs\\bericht.txt", std::string(3000, 'b'), true));
  Package.Add(Entry("C:\\docs\\liste.csv", "a;b;c"));
  Start();
  Extract();
  const std::vector<std::string> expected =
      german ? std::vector<std::string>{"Bitte etwas Geduld...",       "Initialisierung...",
                                        "Entschl\xFCssle bericht.txt", "Dekomprimiere bericht.txt",
                                        "Entschl\xFCssle bericht.txt", "Entschl\xFCssle liste.csv",
                                        "Dateien entschl\xFCsselt"}
             : std::vector<std::string>{"Please be patient...",   "Initializing...",
                                        "Decrypting bericht.txt", "Decompressing bericht.txt",
                                        "Decrypting bericht.txt", "Decrypting liste.csv",
                                        "Files decrypted"};
  EXPECT_EQ(Control(W().StatusLabel).TextHistory, expected);
}

INSTANTIATE_TEST_SUITE_P(Flow, RunTexts, ::testing::Values(LanguageGerman, LanguageEnglish));

// 1600 bytes make 100 blocks of 16, so each block is worth one percent and a value such as 42 must
// turn up exactly.
TEST_F(FlowTest, CaptionShowsEachPercentageOfAStream) {
  Package.Add(Entry("C:\\blocks.bin", std::string(1600, 'k')));  // a hundred cipher blocks
  Start();
  Extract();
  std::vector<std::string> captions = Control(W().MainWindow).TextHistory;
  // An ASSERT, because captions.back() below needs at least one element.
  ASSERT_FALSE(captions.empty());
  for (const std::string& caption : captions) {
    // The index of the first character that is no digit: 2 for "42 %", which leaves " %". The test
    // for npos comes before substr, which would throw on it.
    const std::size_t digits = caption.find_first_not_of("0123456789");
    EXPECT_TRUE(digits > 0 && digits != std::string::npos && caption.substr(digits) == " %")
        << caption;
  }
  EXPECT_NE(std::find(captions.begin(), captions.end(), "42 %"), captions.end());
  EXPECT_EQ(captions.back(), "100 %");
}

// What to build, the password to enter and the one box expected. A null Build leaves the package
// as the fixture made it.
struct BoxCase {
  const char* Name;
  std::function<void(PackageBuilder&)> Build;
  const char* Password;
  const char* Caption;  // nullptr: the window's caption
  const char* Text;
};

// Lets GoogleTest name the case in its messages.
std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.Name; }

class EnglishBoxes : public FlowTest, public ::testing::WithParamInterface<BoxCase> {};

// The language is set before Build runs, so a case could still change it. Each case must end in
// exactly one box.
TEST_P(EnglishBoxes, SpeakTheLanguageOfThePackage) {
  const BoxCase& c = GetParam();
  Package.Design.Language = LanguageEnglish;
  if (c.Build) c.Build(Package);
  Start();
  Extract(c.Password);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Only the empty password is reported under the window's own caption; the other cases use the
  // error caption.
  EXPECT_EQ(boxes[0].Caption, c.Caption ? c.Caption : "Belmorex \xA9");
  EXPECT_EQ(boxes[0].Text, c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, EnglishBoxes,
    ::testing::Values(BoxCase{"EmptyPassword", nullptr, "", nullptr, "You must enter a password!"},
                      BoxCase{"WrongPassword", nullptr, "falsch", "SDF-Error",
                              "Checksum not valid"},
                      BoxCase{"DamagedEntry",
                              [](PackageBuilder& p) {
                                // Data is replaced after Entry has filled it, so 32 equal bytes
                                // take the place of the contents. The password is accepted here,
                                // and the message is therefore a different one from that for a
                                // wrong password.
                                BuilderEntry entry =
                                    Entry("C:\\x.txt", std::string(100, 'x'), true);
                                entry.Data = std::string(32, '\x07');
                                p.Add(entry);
                              },
                              "secret", "SDF-Error",
                              "An error occured during decryption!. May be SDF-File is corrupted"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Only the caption goes through the table, "Hinweis" becoming "Hint"; the notice itself is the
// package's text and must appear unchanged.
TEST_F(FlowTest, NoticeCaptionIsTranslated) {
  Package.Design.Language = LanguageEnglish;
  Package.Notice = "Continue?";
  Start();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Hint");
  EXPECT_EQ(boxes[0].Text, "Continue?");
}

}  // namespace
}  // namespace sdf::test
