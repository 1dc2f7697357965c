// The maker's window driven headless as a sender would: files in and out of the list, the
// password rule, the generated password, every setting read back from the package made,
// cancel, failure and an existing output.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maker/form.h"
#include "tests/native/tool_fixture.h"
#include "toolkit/headless/headless.h"
#include "ui/window.h"

namespace sdf::test {
namespace {

using maker::TMakerControls;
using tk::HeadlessToolkit;
namespace user = tk::user;

// A 2 by 1 picture in 24 bits: what a sender's paint program saves.
std::string SmallBmp() {
  // Header fields are little-endian, low byte first. The file is 14 + 40 + 8 = 62 bytes and its
  // pixels start at 54. Two pixels take 6 bytes, and a BMP row is filled up to a multiple of 4,
  // hence 8.
  std::string bmp = "BM";
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i)); };
  auto put16 = [&](std::uint16_t v) { bmp += static_cast<char>(v); bmp += static_cast<char>(v >> 8); };
  put32(14 + 40 + 8); put32(0); put32(14 + 40);
  put32(40); put32(2); put32(1); put16(1); put16(24); put32(0); put32(8); put32(2835); put32(2835);
  put32(0); put32(0);
  // Blue, green, red order: one red pixel, one green, two filler bytes. The explicit length is
  // needed because the literal starts with a zero byte, at which a plain C string would end.
  bmp += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  return bmp;
}

// Tests prepare input with Queue and the Answer calls, then Run lets the form work through it, and
// the toolkit's recorded state is checked afterwards. Run may be called again on the same form to
// go on from where it stood.
class MakerFlow : public ::testing::Test {
 protected:
  // May be called more than once in a test: window and toolkit are new each time, while the
  // temporary folder and the settings file in it stay. That is how a later start of the program is
  // played.
  void Open(const std::vector<fs::path>& files = {}) {
    maker::TMakerEnvironment env;
    env.Decryptor = [] { return DecryptorImage(); };
    env.SettingsFile = (Dir() / "settings" / "sdfmake.txt").u8string();
    env.ShowInFolder = [this](const std::string& file) { shown.push_back(file); };
    std::vector<std::string> paths;
    for (const fs::path& file : files) paths.push_back(file.u8string());
    // The form was built on references to the old toolkit, so it has to go before the next line
    // replaces that toolkit.
    form.reset();
    tk = std::make_unique<HeadlessToolkit>();
    form = std::make_unique<maker::TMakerForm>(*tk, *tk, std::move(env), paths);
  }
  // Refers into the current form; fetch it anew after Open instead of keeping the reference.
  const TMakerControls& C() const { return form->Controls(); }
  void Run() { form->Run(); }
  fs::path Dir() const { return temp_.Path(); }
  fs::path In(const std::string& name, const std::string& bytes) {
    Spill(Dir() / "in" / name, bytes);
    return Dir() / "in" / name;
  }
  std::string Text(tk::ControlId id) const { return tk->State(id).Text; }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    // Counts from the last Open, not from the last Run, because the events live in the toolkit. A
    // test with several runs sees the earlier boxes too.
    for (const auto& box : tk->EventsOf<tk::BoxShown>()) texts.push_back(box.Text);
    return texts;
  }
  // Only queues the typing; the fields stay as they are until Run.
  void TypePassword(const std::string& first, const std::string& second) {
    tk->Queue(user::Type(C().Password, first));
    tk->Queue(user::Type(C().Repeat, second));
  }
  void SaveAs(const fs::path& output) { tk->Queue(user::Type(C().Output, output.string())); }
  // Files left in the folder that are not the inputs: the package or a part of it.
  std::vector<std::string> Left(const fs::path& folder) const {
    // Inputs are told apart by extension alone, so a test using this must keep to .txt and .bin
    // inputs. Only the folder itself is listed, not its subfolders, and a leftover under any other
    // extension counts, whatever its name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() != ".txt" && entry.path().extension() != ".bin")
        names.push_back(entry.path().filename().string());
    return names;
  }

  // Members are destroyed in reverse order, so the form goes before the toolkit it refers to, and
  // both before the folder.
  TempFolder temp_;
  std::unique_ptr<HeadlessToolkit> tk;
  std::unique_ptr<maker::TMakerForm> form;
  std::vector<std::string> shown;
};

TEST_F(MakerFlow, FilesComeFromTheCommandLineDropsAndDialogsAndGoWithRemove) {
  const fs::path report = In("report.txt", "12345");
  In("photos/a.bin", "aa");
  In("photos/deep/b.bin", "bbb");
  const fs::path extra = In("extra.txt", "x");
  Open({report, Dir() / "in" / "photos"});
  // A folder is one row with a trailing backslash and the sum of what lies below it: 2 + 3 bytes
  // for photos. The total below counts files instead of rows, hence 3 files and 5 + 5 bytes.
  EXPECT_EQ(tk->State(C().FileList).Rows,
            (std::vector<std::vector<std::string>>{{"report.txt", "5 bytes", (Dir() / "in").string()},
                                                   {"photos\\", "5 bytes", (Dir() / "in").string()}}));
  EXPECT_EQ(Text(C().Total), "3 files, 10 bytes in all");
  EXPECT_EQ(Text(C().Output), (Dir() / "in" / "report.exe").string()) << "beside the first, after it";

  // A drop adds what is new; the same file again and a missing one are not added.
  tk->Queue(user::Drop(C().Window, {extra.string(), report.string(), (Dir() / "gone.txt").string()}));
  // The answer must be in place before the click opens the dialog. It names the file the drop has
  // just added, so the dialog adds nothing.
  tk->AnswerFiles({extra.string()});
  tk->Queue(user::Click(C().AddFiles));
  Run();
  // Entries, not files on disk: report.txt, the photos folder and extra.txt.
  ASSERT_EQ(form->Files().Files().size(), 3u);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("gone.txt"), std::string::npos) << Boxes()[0];

  // Remove by button and by the Delete key; the default output follows the new first file.
  tk->Queue(user::Select(C().FileList, {0}));
  tk->Queue(user::Click(C().Remove));
  // Row numbers are those after the first removal: photos is now row 0 and extra.txt row 1, so
  // photos is what remains.
  tk->Queue(user::Select(C().FileList, {1}));
  tk->Queue(user::KeyUp(C().FileList, 0x2E));
  Run();
  ASSERT_EQ(form->Files().Files().size(), 1u);
  EXPECT_EQ(form->Files().Files()[0].Path, (Dir() / "in" / "photos").u8string());
  EXPECT_EQ(Text(C().Output), (Dir() / "in" / "photos.exe").string());

  // Once the user names the output, adding files leaves it.
  tk->Queue(user::Type(C().Output, "C:\\mine.exe"));
  tk->Queue(user::Drop(C().Window, {report.string()}));
  Run();
  EXPECT_EQ(Text(C().Output), "C:\\mine.exe");
}

TEST_F(MakerFlow, ThePasswordRuleRefusesWhatSdfpackRefusesUnlessAWeakOneIsAccepted) {
  // Name also becomes part of the output's file name, so it must be unique and valid in one. Box
  // is a fragment the refusal has to contain.
  struct Case {
    const char* Name;
    std::string First, Second;
    bool AcceptWeak;
    const char* Box;  // nullptr: made
  };
  // The first three rows accept a weak password, so weakness cannot be what refuses them. The two
  // sommer2024 rows differ in the tick alone.
  const Case cases[] = {
      {"mismatch", kPassword, kPassword + "x", true, "differ"},
      {"empty", "", "", true, "Type a password"},
      {"broken escape", "abc$", "abc$", true, "'$'"},
      {"weak", "sommer2024", "sommer2024", false, "too weak"},
      {"weak accepted", "sommer2024", "sommer2024", true, nullptr},
      {"strong", kPassword, kPassword, false, nullptr},
  };
  const fs::path file = In("a.txt", "alpha");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path out = Dir() / (std::string("out-") + c.Name + ".exe");
    // A fresh window per case keeps the box count to this case and starts with the weak-password
    // tick off, so the click below turns it on.
    Open({file});
    TypePassword(c.First, c.Second);
    SaveAs(out);
    if (c.AcceptWeak) tk->Queue(user::Click(C().WeakAccepted));
    tk->Queue(user::Click(C().Make));
    Run();
    if (c.Box) {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_NE(Boxes()[0].find(c.Box), std::string::npos) << Boxes()[0];
      EXPECT_FALSE(fs::exists(out));
    } else {
      // The streamed Boxes()[0] is evaluated only when the expectation fails, which means there is
      // a box to index.
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
      std::string decoded;
      // The field takes '$' escapes and the package is locked with the decoded password, so the
      // typed text has to be decoded before reading the package back.
      UnescapePassword(c.First, decoded);
      EXPECT_TRUE(ReadPackage(out, decoded).DigestMatches);
    }
  }
}

TEST_F(MakerFlow, AGeneratedPasswordFillsBothFieldsIsCopiedOnRequestAndLocksThePackage) {
  const fs::path out = Dir() / "out.exe";
  Open({In("a.txt", "alpha")});
  // There is nothing to copy until a password has been generated.
  EXPECT_FALSE(tk->Enabled(C().Copy));
  const tk::HeldModifiers alt{false, false, true};
  tk->Queue(user::PressKey('G', alt));  // Alt+G: Generate, by keyboard alone
  Run();
  const std::string generated = Text(C().Password);
  EXPECT_GE(generated.size(), 19u);
  EXPECT_EQ(Text(C().Repeat), generated);
  EXPECT_NE(Text(C().Generated).find(generated), std::string::npos);
  EXPECT_NE(Text(C().Advice).find("another way"), std::string::npos);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(Text(C().Strength).rfind("Strong", 0), 0u) << Text(C().Strength);
  EXPECT_TRUE(tk->Clipboard().empty()) << "copied before it was asked for";
  tk->Queue(user::PressKey('Y', alt));  // Cop&y
  SaveAs(out);
  // No click on Make follows: Enter alone has to start the run. The weak-password tick is not set
  // either, so the generated password must pass the rule by itself.
  tk->Queue(user::PressEnter());
  Run();
  EXPECT_EQ(tk->Clipboard(), generated);
  // Each key gets its own Run because Focused() tells only where the focus ended up.
  for (auto [key, control] : {std::pair{'I', C().Picture}, {'D', C().Description}, {'V', C().Output}, {'P', C().Password}}) {
    tk->Queue(user::PressKey(key, alt));
    Run();
    EXPECT_EQ(tk->Focused(), control) << key;
  }
  EXPECT_TRUE(Boxes().empty());
  // Read back without unescaping, so a generated password must mean the same typed into the field
  // as taken literally.
  EXPECT_TRUE(ReadPackage(out, generated).DigestMatches);
}

TEST_F(MakerFlow, EverySettingReachesThePackageAndIsRememberedButThePassword) {
  // UTF-8 bytes. The literal is split before "e.txt" because e is a hex digit and would be drawn
  // into the \x9F escape.
  In("docs/Gr\xC3\xBC\xC3\x9F" "e.txt", "hallo");
  In("docs/setup/setup.exe", "MZ-setup");
  const fs::path description = In("about.txt", "Bitte lesen: https://example.org");
  const fs::path picture = In("logo.bmp", SmallBmp());
  const fs::path out = Dir() / "out.exe";
  Open({Dir() / "in" / "docs"});
  TypePassword(kPassword, kPassword);
  // kPassword does not need the tick; it is set so that the last check of this test can show that
  // it was not remembered.
  tk->Queue(user::Click(C().WeakAccepted));  // asked anew for the next package
  tk->Queue(user::Click(C().English));
  tk->Queue(user::Type(C().Title, "Acme \xA9 Reports"));
  tk->Queue(user::Type(C().Link, "https://example.org/"));
  tk->Queue(user::Type(C().Notice, "Nur f\xFCr Sie."));
  // Unlike the clicks, answers are not queued events: both are waiting before Run starts and are
  // used in the order given, description first, picture second.
  tk->AnswerFiles({description.string()});
  tk->Queue(user::Click(C().ChooseDescription));
  tk->AnswerFiles({picture.string()});
  tk->Queue(user::Click(C().ChoosePicture));
  tk->Queue(user::PressKey(tk::key::Space));  // focus stayed on Choose...: no box ticked
  tk->Queue(user::Click(C().Setup));
  // The path is relative to the package's contents and begins with the added folder's own name.
  tk->Queue(user::Type(C().RunFile, "docs\\setup\\setup.exe"));
  SaveAs(out);
  tk->Queue(user::Click(C().Make));
  Run();
  ASSERT_TRUE(Boxes().empty()) << Boxes()[0];

  const Read r = ReadPackage(out, kPassword);
  ASSERT_TRUE(r.DigestMatches);
  EXPECT_TRUE(r.InstallMode);
  EXPECT_EQ(r.Design.Language, 1);
  EXPECT_EQ(r.LinkCaption, "Acme \xA9 Reports");
  EXPECT_EQ(r.LinkUrl, "https://example.org/");
  EXPECT_EQ(r.Notice, std::optional<std::string>("Nur f\xFCr Sie."));
  EXPECT_NE(r.RichText.find("Bitte lesen: https://example.org"), std::string::npos) << r.RichText;
  // Fitted as sdfpack fits it: centred in a bitmap of the window's picture box.
  ASSERT_GE(r.Picture.size(), 26u);
  EXPECT_EQ(r.Picture.compare(0, 2, "BM"), 0);
  // Despite its name this joins only the two low bytes, enough for sizes below 65536. 385 is
  // 0x0181, stored as 81 01. Without the casts to unsigned char, 0x81 could be taken as a negative
  // number and spoil the result.
  auto at32 = [&](std::size_t i) {
    return static_cast<int>(static_cast<unsigned char>(r.Picture[i]) |
                            static_cast<unsigned char>(r.Picture[i + 1]) << 8);
  };
  // In a BMP the width is at offset 18 and the height at 22, which is why 26 bytes were asked for
  // above.
  EXPECT_EQ(at32(18), 385);
  EXPECT_EQ(at32(22), 185);
  ASSERT_EQ(r.Entries.size(), 2u);
  // The UTF-8 name from the disk is stored with one byte per character: \xC3\xBC has become \xFC
  // and \xC3\x9F has become \xDF.
  EXPECT_EQ(r.Entries[0].Name, "C:\\docs\\Gr\xFC\xDF" "e.txt");
  EXPECT_EQ(r.Entries[0].Contents, "hallo");
  EXPECT_EQ(r.Entries[1].Name, "C:\\docs\\setup\\setup.exe");
  EXPECT_EQ(r.Entries[1].Header.RunAfterExtract, 1);
  EXPECT_EQ(Text(C().Status).rfind("Made out.exe: ", 0), 0u) << Text(C().Status);
  EXPECT_TRUE(tk->State(C().Show).Visible);
  tk->Queue(user::Click(C().Show));
  Run();
  // The path arrives through the ShowInFolder callback that Open installed, so no real folder
  // window is opened.
  EXPECT_EQ(shown, std::vector<std::string>{out.u8string()});

  // A new window of the same user shows the settings, not the password.
  const std::string kept = ReadContents(Dir() / "settings" / "sdfmake.txt");
  EXPECT_EQ(kept.find(kPassword), std::string::npos);
  // No files and a new toolkit, so the values checked below can only come from the settings file.
  Open();
  EXPECT_TRUE(tk->Checked(C().English)) << kept;
  EXPECT_TRUE(tk->Checked(C().Setup));
  EXPECT_EQ(Text(C().Title), "Acme \xA9 Reports");
  EXPECT_EQ(Text(C().Notice), "Nur f\xFCr Sie.");
  EXPECT_EQ(Text(C().Picture), picture.string());
  EXPECT_EQ(Text(C().RunFile), "docs\\setup\\setup.exe");
  EXPECT_EQ(Text(C().Password), "");
  EXPECT_FALSE(tk->Checked(C().WeakAccepted));
}

TEST_F(MakerFlow, CancelStopsTheRunAndLeavesNoFile) {
  // 24 MiB, so that packing lasts long enough for the Cancel below to arrive while it is under
  // way.
  In("big.bin", RandomBytes(24 << 20, 3));
  const fs::path out = Dir() / "in" / "big.exe";
  Open({Dir() / "in" / "big.bin"});
  TypePassword(kPassword, kPassword);
  tk->Queue(user::Click(C().Make));
  // The window keeps taking input while it packs: Cancel in place of Close, and Escape.
  tk->When([this] { return Text(C().Close) == "Cancel"; }, user::KeyUp(C().Close, tk::key::Escape));
  Run();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Text(C().Status), "Cancelled: no file was made.");
  EXPECT_FALSE(fs::exists(out));
  // Wider than the check on out: a partial file under another name would show up here as well,
  // while big.bin is passed over as an input.
  EXPECT_EQ(Left(Dir() / "in"), std::vector<std::string>{});
  EXPECT_FALSE(tk->Closed()) << "the Escape that cancels closes nothing";
  EXPECT_EQ(Text(C().Close), "Close");
  EXPECT_TRUE(tk->Enabled(C().Make));
}

TEST_F(MakerFlow, AFailedRunSaysWhyAndLeavesNoFile) {
  const fs::path out = Dir() / "in" / "a.exe";
  Open({In("a.txt", "alpha")});
  TypePassword(kPassword, kPassword);
  // Typed instead of chosen in a dialog, so the path reaches the form although no such file
  // exists.
  tk->Queue(user::Type(C().Picture, (Dir() / "missing.bmp").string()));
  tk->Queue(user::Click(C().Make));
  Run();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("missing.bmp"), std::string::npos) << Boxes()[0];
  EXPECT_EQ(Left(Dir() / "in"), std::vector<std::string>{});
}

TEST_F(MakerFlow, AnExistingOutputIsReplacedOnlyAfterAYes) {
  // Deliberately placed where the default output for a.txt falls. The check after Open confirms
  // that, since without the clash no question would be asked.
  const fs::path out = In("a.exe", "the old one");
  Open({In("a.txt", "alpha")});
  EXPECT_EQ(Text(C().Output), out.string());
  TypePassword(kPassword, kPassword);
  tk->AnswerBox(tk::mb::IdNo);
  tk->Queue(user::Click(C().Make));
  Run();
  EXPECT_EQ(ReadContents(out), "the old one");
  // The same window goes on after the No: the password is still in its fields and only Make is
  // pressed again.
  tk->AnswerBox(tk::mb::IdYes);
  tk->Queue(user::Click(C().Make));
  Run();
  const auto boxes = tk->EventsOf<tk::BoxShown>();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "a.exe already exists. Replace it?");
  // The low four bits of message box flags hold the set of buttons; icon and default button sit in
  // higher bits and are left out of the comparison.
  EXPECT_EQ(boxes[0].Flags & 0xF, tk::mb::YesNo);
  EXPECT_TRUE(ReadPackage(out, kPassword).DigestMatches);
}

// The preview shows the recipient's window as the decryptor's window code builds it from the
// settings, and its OK runs nothing: no password is asked for, no file is written.
TEST_F(MakerFlow, PreviewShowsTheRecipientsWindowOfTheSettingsAndRunsNothing) {
  const fs::path description = In("about.txt", "Bitte lesen: https://example.org");
  const fs::path picture = In("logo.bmp", SmallBmp());
  const fs::path out = Dir() / "out.exe";
  Open({In("a.txt", "alpha")});
  TypePassword(kPassword, kPassword);
  tk->Queue(user::Click(C().English));
  tk->Queue(user::Type(C().Title, "Acme \xA9 Reports"));
  tk->Queue(user::Type(C().Notice, "Nur f\xFCr Sie."));
  tk->Queue(user::Type(C().Description, description.string()));
  tk->Queue(user::Type(C().Picture, picture.string()));
  tk->Queue(user::Click(C().Setup));
  SaveAs(out);
  tk->AnswerBox(tk::mb::IdYes);                   // the notice, as the recipient answers it
  tk->Queue(user::PressKey('W', {false, false, true}));  // Alt+W: Preview
  tk->Queue(user::Tab());                         // from the password to OK: setup has no folder
  tk->Queue(user::PressEnter());
  Run();

  // The preview's controls are the ones made after the maker's last.
  std::vector<const tk::ControlState*> preview;
  for (tk::ControlId id = C().Preview + 1; id <= C().Preview + 15; ++id) preview.push_back(&tk->State(id));
  // Gives the first match in order of creation; an empty text matches any control of the kind. The
  // result may be nullptr, so callers assert before they read through it.
  auto find = [&](tk::ControlKind kind, const std::string& text) -> const tk::ControlState* {
    for (const tk::ControlState* s : preview)
      if (s->Options.Kind == kind && (text.empty() || s->Text == text)) return s;
    return nullptr;
  };
  const tk::ControlState* window = find(tk::ControlKind::Window, "");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Text, kWindowCaption);
  // The toolkit keeps the state of destroyed controls, which is why the preview can still be
  // examined after it has closed.
  EXPECT_TRUE(window->Destroyed) << "Enter on OK closes the preview";
  ASSERT_EQ(Boxes(), std::vector<std::string>{"Nur f\xFCr Sie."});
  EXPECT_EQ(tk->EventsOf<tk::BoxShown>()[0].Caption, "Hint");
  const tk::ControlState* link = find(tk::ControlKind::LinkStrip, "");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Text, "Acme \xA9 Reports");
  const tk::ControlState* rich = find(tk::ControlKind::RichText, "");
  ASSERT_NE(rich, nullptr);
  EXPECT_NE(rich->RichText.find("Bitte lesen: https://example.org"), std::string::npos) << rich->RichText;
  // In English and in setup mode, as the package would open.
  EXPECT_NE(find(tk::ControlKind::Label, "Setup mode"), nullptr);
  EXPECT_NE(find(tk::ControlKind::Button, "Exit"), nullptr);
  const tk::ControlState* box = find(tk::ControlKind::PaintBox, "");
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->Paints.empty());
  EXPECT_EQ(box->Paints.back().size(), 1u) << "the fitted picture is drawn";

  // Nothing ran, and the maker is back, open and usable.
  for (const auto& entry : fs::recursive_directory_iterator(Dir()))
    EXPECT_NE(entry.path().extension(), ".exe") << entry.path();
  // An empty status line means that no run was started, not merely that none succeeded.
  EXPECT_EQ(Text(C().Status), "");
  EXPECT_FALSE(tk->Closed());
  EXPECT_TRUE(tk->Enabled(C().Window));
  EXPECT_EQ(tk->Focused(), C().Preview);

  // The notice's No ends the preview before its window, as it ends the program; a picture
  // that is not there says so and shows nothing.
  const std::size_t made = tk->EventsOf<tk::WindowDestroyed>().size();
  // This No answers the second preview. The third needs no answer for a notice, because the
  // missing picture stops it before the notice is shown.
  tk->AnswerBox(tk::mb::IdNo);
  tk->Queue(user::Click(C().Preview));
  tk->Queue(user::Type(C().Picture, (Dir() / "missing.bmp").string()));
  tk->Queue(user::Click(C().Preview));
  Run();
  // An unchanged count shows that neither of the two later previews had a window to close.
  EXPECT_EQ(tk->EventsOf<tk::WindowDestroyed>().size(), made);
  // One box per preview: the notice answered Yes, the notice answered No, and the message about
  // the missing picture.
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[1], "Nur f\xFCr Sie.");
  EXPECT_NE(Boxes()[2].find("missing.bmp"), std::string::npos) << Boxes()[2];
  EXPECT_TRUE(tk->Enabled(C().Window));
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace sdf::test
