// Start-up: the package description dressing the window, a file refused with a box that says
// why, and the notice answered No, the one way it closes silently.
#include <functional>
#include <optional>

#include "package/records.h"
#include "package/rich_text_bounds.h"
#include "tests/support/decryptor_image.h"
#include "tests/support/flow_fixture.h"
#include "ui/link_settings.h"
#include "ui/picture.h"
#include "ui/texts.h"

namespace sdf::test {
namespace {

// Breaks the zlib header of a trailer block's data, so that no inflation gets past it.
void DamageBlock(std::string& file, std::int64_t headerAt) {
  // The header lies behind the data it describes, so the data starts StoredSize bytes before
  // headerAt. With a header at 500 and a StoredSize of 40, the data starts at 460, and bytes 460
  // and 461 are overwritten.
  const SdfEntryHeader header =
      DecodeEntryHeader(reinterpret_cast<const std::uint8_t*>(&file[headerAt]));
  // Keeps both overwritten bytes inside the block's own data. A failed ASSERT leaves only this
  // helper, so the calling test goes on and its later checks run too.
  ASSERT_GT(header.StoredSize, 2);
  // A zlib stream names its method in the low four bits of its first byte, and 0 is not deflate.
  // The file keeps its length, so every offset in the layout stays valid.
  file[headerAt - header.StoredSize] = '\x00';
  file[headerAt - header.StoredSize + 1] = '\x00';
}

// One start-up and its expected outcome. Build changes the description before the file is written,
// Damage changes the written bytes at the offsets of the layout; either may be null and is then
// skipped.
struct StartUpCase {
  const char* Name;
  std::function<void(PackageBuilder&)> Build;
  std::function<void(std::string& file, const PackageLayout&)> Damage;
  int NoticeAnswer;  // 0: none scripted
  bool Closes;
  // Set where the package carries a rich text that must not reach the control; the view is then
  // expected to be empty.
  bool RichTextLeftOut = false;
  int ExitCode = 0;  // kExitDamaged: refused with the damaged-file box
  // Set where the refusal comes after the design record was read, so that the box must speak
  // German whatever the user's language.
  bool DesignRead = false;
};

// Windows-1252 bytes. The literal is split after \xE4 because the d that follows is a hex digit
// and would be taken into the escape; the n after the second \xE4 is none, so no split is needed
// there.
const char kDamagedFile[] =
    "Die Datei ist besch\xE4" "digt oder unvollst\xE4ndig. Bitte laden Sie sie noch einmal herunter.";
const char kDamagedFileEnglish[] = "The file is damaged or incomplete. Please download it again.";

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const StartUpCase& c) { return out << c.Name; }

class StartUp : public FlowTest, public ::testing::WithParamInterface<StartUpCase> {};

// Runs in a fixed order: build, write, damage, script the answer, create the form, run. The checks
// then read the recorded boxes, the exit code and, if the window stayed open, its controls.
TEST_P(StartUp, OpensOrClosesWithItsReason) {
  const StartUpCase& c = GetParam();
  if (c.Build) c.Build(Package);
  // Writing also fills Layout, which Damage needs to find its place in the file.
  Package.WriteTo(PackageFile, &Layout);
  if (c.Damage) {
    std::string file = ReadContents(PackageFile);
    c.Damage(file, Layout);
    WriteContents(PackageFile, file);
  }
  // The answer has to be scripted before the run, since the notice comes up during start-up with
  // nobody there to click.
  if (c.NoticeAnswer != 0) Tk.AnswerBox(c.NoticeAnswer);
  Form = std::make_unique<TDecryptorForm>(Tk, Shell, ProgramPathOf(PackageFile));
  Run();

  EXPECT_EQ(Tk.Closed(), c.Closes);
  EXPECT_EQ(Form->ExitCode(), c.ExitCode);
  EXPECT_TRUE(Beeps().empty());
  const std::vector<tk::BoxShown> boxes = Boxes();
  // A case has either a notice or a refusal, never both, so at most one box is expected.
  const bool asks = !Package.Notice.empty() || c.ExitCode != 0;
  // An ASSERT, because the checks below index boxes[0].
  ASSERT_EQ(boxes.size(), asks ? 1u : 0u) << "only the notice or the refusal may speak";
  if (c.ExitCode != 0) {
    EXPECT_EQ(boxes[0].Owner, tk::kNoControl);
    // Without a design record read, in the user's language; after it, in the package's.
    const bool german = c.DesignRead || os::UserLanguageIsGerman();
    EXPECT_EQ(boxes[0].Caption, german ? "SDF Fehler" : "SDF-Error");
    EXPECT_EQ(boxes[0].Text, german ? kDamagedFile : kDamagedFileEnglish);
    EXPECT_EQ(boxes[0].Flags, tk::mb::Ok | tk::mb::IconExclamation);
  } else if (!Package.Notice.empty()) {
    EXPECT_EQ(boxes[0].Owner, tk::kNoControl);
    EXPECT_EQ(boxes[0].Caption, "Hinweis");
    EXPECT_EQ(boxes[0].Text, Package.Notice);
    EXPECT_EQ(boxes[0].Flags, tk::mb::YesNo | tk::mb::IconQuestion);
  }
  // A program that closes is judged by its box and exit code alone; the controls are checked only
  // where the window stays.
  if (!c.Closes) {
    EXPECT_EQ(Control(W().RichTextView).RichText, c.RichTextLeftOut ? "" : Package.RichText);
    EXPECT_EQ(Control(W().RichTextView).Caret, 0);
  }
}

// The fields left off at the end of a row keep their defaults: rich text shown, exit code 0,
// design not read.
const StartUpCase kStartUpCases[] = {
    {"Ordinary", nullptr, nullptr, 0, false},
    {"WrongMagic", [](PackageBuilder& p) { p.Magic = 130262; }, nullptr, 0, true, false,
     kExitDamaged},
    {"FileShorterThanTheMagic", nullptr,
     [](std::string& file, const PackageLayout&) { file = "MZ"; }, 0, true, false, kExitDamaged},
    {"PictureThatIsNoBitmap", [](PackageBuilder& p) { p.Picture = "not a bitmap at all"; }, nullptr,
     0, false},
    // A block that claims more than the bound is left out unread, as a picture that is no bitmap.
    {"PictureAboveTheBound", [](PackageBuilder& p) { p.RawPicture = ClaimingBlock(2147483000); },
     nullptr, 0, false},
    {"RichTextAboveTheBound",
     [](PackageBuilder& p) {
       // The text is cleared as well as replaced by the raw block, so the comparison with
       // Package.RichText expects an empty view and RichTextLeftOut can stay false.
       p.RichText.clear();
       p.RawRichText = ClaimingBlock(MaxBlockInflated + 1);
     },
     nullptr, 0, false},
    // Damaged compressed data leaves the block out, like a picture that is no bitmap.
    {"DamagedPicture", nullptr,
     [](std::string& file, const PackageLayout& at) { DamageBlock(file, at.PictureHeaderAt); }, 0,
     false},
    {"DamagedRichText", nullptr,
     [](std::string& file, const PackageLayout& at) { DamageBlock(file, at.RichTextHeaderAt); }, 0,
     false, true},
    // Descriptions that would crash or stall the rich-edit control: left out, no box.
    {"RichTextNestedTwoMillionDeep",
     [](PackageBuilder& p) { p.RichText = std::string(2000000, '{') + std::string(2000000, '}'); },
     nullptr, 0, false, true},
    {"RichTextOfTooManyGroups",
     [](PackageBuilder& p) {
       // The outer group counts too, so the text holds MaxRichTextGroups + 1 groups, one more than
       // the bound, while its nesting is only two deep.
       p.RichText = "{\\rtf1";
       for (std::size_t i = 0; i < MaxRichTextGroups; ++i) p.RichText += "{\\b x}";
       p.RichText += "}";
     },
     nullptr, 0, false, true},
    {"LinkLengthBeforeTheFile", nullptr,
     [](std::string& file, const PackageLayout& at) {
       // 0x7FFFFFF0 is 2147483632, still positive as a signed 32-bit number but far larger than
       // the file. The design has been read by then, hence the true at the end of the row.
       PatchLe32(file, at.LinkUrlLengthAt, 0x7FFFFFF0);
     },
     0, true, false, kExitDamaged, true},
    {"NoticeAnsweredNo", [](PackageBuilder& p) { p.Notice = "Nur f\xFCr Kollegen. Weiter?"; },
     nullptr, tk::mb::IdNo, true},
    {"NoticeAnsweredYes", [](PackageBuilder& p) { p.Notice = "Nur f\xFCr Kollegen. Weiter?"; },
     nullptr, tk::mb::IdYes, false},
};

// The case's name becomes the end of the test's name, so it must be unique in the table and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flow, StartUp, ::testing::ValuesIn(kStartUpCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A file whose package cannot be read says why before any window shows, and the program ends
// with an exit code that is not success: a download cut short (the decryptor followed by part
// of its package) is damaged or incomplete, the decryptor alone holds no files.
struct RefusedCase {
  const char* Name;
  // Called without a null check, so every row must supply one.
  std::function<void(std::string& file, const PackageLayout&)> Damage;
  int ExitCode;
  const char* German;
  const char* English;
  // The package's language, when its design can be read; else the box speaks the user's.
  std::optional<std::uint8_t> PackageLanguage = std::nullopt;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.Name; }

class Refused : public FlowTest, public ::testing::WithParamInterface<RefusedCase> {};

// Expected together with kExitNoPackage; kDamagedFile goes with kExitDamaged.
const char kNoFiles[] = "Dieses Programm enth\xE4lt keine Dateien.";
const char kNoFilesEnglish[] = "This program holds no files.";

// Each case starts from a complete package behind a real decryptor image and spoils it on disk
// before the form is created.
TEST_P(Refused, SaysWhyAndEndsWithItsExitCode) {
  const RefusedCase& c = GetParam();
  Package.Prefix = DecryptorImage();
  // Cases without a package language are still built as German. On a system that is not German the
  // box must then come in English, which shows that an unread design has no say.
  Package.Design.Language = c.PackageLanguage.value_or(LanguageGerman);
  Package.Add(Entry("C:\a.txt", std::string(5000, 'a'), true));
  Package.WriteTo(PackageFile, &Layout);
  std::string file = ReadContents(PackageFile);
  c.Damage(file, Layout);
  WriteContents(PackageFile, file);
  Form = std::make_unique<TDecryptorForm>(Tk, Shell, ProgramPathOf(PackageFile));
  QueueExtract();  // never taken: the window closes first
  Run();

  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The package decides if the case names its language, otherwise the user's system does, so the
  // expected text can differ from one machine to another.
  const bool german = c.PackageLanguage ? *c.PackageLanguage == LanguageGerman
                                        : os::UserLanguageIsGerman();
  EXPECT_EQ(boxes[0].Caption, german ? "SDF Fehler" : "SDF-Error");
  EXPECT_EQ(boxes[0].Text, german ? c.German : c.English);
  EXPECT_EQ(boxes[0].Owner, tk::kNoControl);
  EXPECT_TRUE(Tk.Closed());
  EXPECT_EQ(Form->ExitCode(), c.ExitCode);
  // Even the destination folder must be absent: a refused file leaves nothing on disk.
  EXPECT_FALSE(fs::exists(Dest));
}

// Keeps the whole decryptor and the first half of what follows it, rounded down. With an image of
// 1000 bytes and a file of 1401, 1000 + 401 / 2 = 1200 bytes remain, so the end of the package is
// gone.
void CutInTheBody(std::string& file, const PackageLayout&) {
  file.resize(DecryptorImage().size() + (file.size() - DecryptorImage().size()) / 2);
}

const RefusedCase kRefusedCases[] = {
    {"CutDownload", CutInTheBody, kExitDamaged, kDamagedFile, kDamagedFileEnglish},
    {"CutSignedDownload",
     [](std::string& file, const PackageLayout& at) {
       // The cut comes first and the table is appended to the shortened file. In the other order
       // the cut would take the table away and the case would be the same as CutDownload.
       CutInTheBody(file, at);
       file = AppendCertificateTable(file);
     },
     kExitDamaged, kDamagedFile, kDamagedFileEnglish},
    {"BareDecryptor", [](std::string& file, const PackageLayout&) { file = DecryptorImage(); },
     kExitNoPackage, kNoFiles, kNoFilesEnglish},
    {"SignedBareDecryptor",
     [](std::string& file, const PackageLayout&) { file = AppendCertificateTable(DecryptorImage()); },
     kExitNoPackage, kNoFiles, kNoFilesEnglish},
    // The design was read: the package's language, whatever the user's.
    {"EnglishPackageWithALengthOutsideTheFile",
     [](std::string& file, const PackageLayout& at) {
       // The same patch as in LinkLengthBeforeTheFile, here with an English package, so the box
       // must be English on a German system too.
       PatchLe32(file, at.LinkUrlLengthAt, 0x7FFFFFF0);
     },
     kExitDamaged, kDamagedFile, kDamagedFileEnglish, LanguageEnglish},
};

INSTANTIATE_TEST_SUITE_P(Flow, Refused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// With the magic wrong, nothing from the package may reach the controls. The texts tell the two
// states apart: "Passwort:" is the label as constructed, while a German package turns it into
// "Passworteingabe".
TEST_F(FlowTest, AFailedMagicLeavesTheConstructionAppearance) {
  Package.Magic = 0;
  Start();
  const std::pair<tk::ControlId, const char*> texts[] = {
      {W().MainWindow, "Belmorex \xA9"}, {W().DestinationLabel, "Zielverzeichnis:"},
      {W().PasswordLabel, "Passwort:"},  {W().OkButton, "OK"},
      {W().ExitButton, "Abbruch"},       {W().RevealButton, "*"},
      {W().BrowseButton, "..."},         {W().StatusLabel, ""},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(Control(id).Text, text);
  EXPECT_EQ(Control(W().LinkLabel).Text, FallbackLinkCaption());
  // The proposed destination is the program's own folder, with a backslash at its end.
  EXPECT_EQ(Control(W().DestinationEdit).Text, ProgramPathOf(ProgramFolder) + "\\");
  EXPECT_FALSE(Control(W().ProgressBar).Visible);
  EXPECT_TRUE(Control(W().DestinationLabel).Bold);
  EXPECT_TRUE(Tk.CloseRequested());
}

// The texts expected for one language byte. Setup is what the destination label shows instead of
// Destination when the package is a setup package.
struct LanguageCase {
  std::uint8_t Language;
  const char* Password;
  const char* Destination;
  const char* Ok;
  const char* Exit;
  const char* Setup;
};

class Languages : public FlowTest, public ::testing::WithParamInterface<LanguageCase> {};

// Checks the labels and buttons of an ordinary package, and that the form's state keeps the byte
// as its language index.
TEST_P(Languages, CaptionsFollowTheLanguageByte) {
  Package.Design.Language = GetParam().Language;
  Start();
  EXPECT_EQ(Control(W().PasswordLabel).Text, GetParam().Password);
  EXPECT_EQ(Control(W().DestinationLabel).Text, GetParam().Destination);
  EXPECT_EQ(Control(W().OkButton).Text, GetParam().Ok);
  EXPECT_EQ(Control(W().ExitButton).Text, GetParam().Exit);
  EXPECT_EQ(Form->State().LanguageIndex, GetParam().Language);
  EXPECT_FALSE(Tk.CloseRequested());
}

// The setup magic changes the window, not the language: the destination can no longer be chosen,
// and its label names the mode instead.
TEST_P(Languages, SetupPackageHidesTheDestination) {
  Package.Design.Language = GetParam().Language;
  Package.Magic = SdfMagicSetup;
  Start();
  // Both properties are checked, since a control that is only hidden would still count as enabled.
  for (tk::ControlId id : {W().DestinationEdit, W().BrowseButton}) {
    EXPECT_FALSE(Control(id).Visible);
    EXPECT_FALSE(Control(id).Enabled);
  }
  EXPECT_EQ(Control(W().DestinationLabel).Text, GetParam().Setup);
  EXPECT_TRUE(Control(W().DestinationLabel).Bold);
  EXPECT_EQ(Tk.Focused(), W().PasswordEdit);
  EXPECT_TRUE(Form->State().InstallMode);
}

const LanguageCase kLanguageCases[] = {
    {0, "Passworteingabe", "Zielverzeichnis", "OK", "Beenden", "Installationsmodus"},
    {1, "Password", "Destination", "OK", "Exit", "Setup mode"},
};

// The test names come from the row's index, giving Language0 for German and Language1 for English.
INSTANTIATE_TEST_SUITE_P(Flow, Languages, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return "Language" + std::to_string(info.index); });

// Fills the design through its table of colour fields, starts the program and compares each
// control with the field that should have reached it.
TEST_F(FlowTest, DesignColoursReachTheirControls) {
  // Every colour field gets its own value, so a field sent to the wrong control shows.
  const SdfDesignColorField* fields = DesignColorFields();
  // The table holds pointers to members, so the loop reaches every listed field without naming it.
  // The third field, for example, gets 0x00100002.
  for (std::size_t i = 0; i < SdfDesignColorCount; ++i) {
    Package.Design.*fields[i].Member = 0x00100000u + static_cast<std::uint32_t>(i);
  }
  // Set after the loop, which could otherwise overwrite it.
  Package.Design.GradientColor1 = 0x80000005;  // a system colour is passed on as it is
  const SdfDesign& d = Package.Design;
  Start();
  // GradientColor1 serves two controls: the window's background here and the upper end of the
  // panel's gradient below.
  EXPECT_EQ(Control(W().MainWindow).Background, d.GradientColor1);
  EXPECT_EQ(Control(W().LinkLabel).Background, d.LinkColor);
  EXPECT_EQ(Control(W().LinkLabel).ShadowColor, d.LinkShadowColor);
  EXPECT_EQ(Control(W().LinkLabel).TextColor, d.LinkTextColor);
  EXPECT_EQ(Control(W().PasswordLabel).TextColor, d.PasswordLabelTextColor);
  EXPECT_EQ(Control(W().PasswordEdit).Background, d.PasswordEditColor);
  EXPECT_EQ(Control(W().PasswordEdit).TextColor, d.PasswordEditTextColor);
  EXPECT_EQ(Control(W().DestinationLabel).TextColor, d.TargetLabelTextColor);
  EXPECT_EQ(Control(W().DestinationEdit).Background, d.TargetEditColor);
  EXPECT_EQ(Control(W().DestinationEdit).TextColor, d.TargetEditTextColor);
  EXPECT_EQ(Control(W().StatusLabel).TextColor, d.StatusTextColor);
  EXPECT_EQ(Control(W().BackPanel).GradientTop, d.GradientColor1);
  EXPECT_EQ(Control(W().BackPanel).GradientBottom, d.GradientColor2);
  EXPECT_EQ(Control(W().RichTextView).Background, d.RichTextColor);
  EXPECT_EQ(Control(W().ProgressBar).BarColor, d.ProgressBarColor);
  EXPECT_EQ(Control(W().BrowseButton).Background, d.BrowseButtonColor);
  EXPECT_EQ(Control(W().BrowseButton).TextColor, d.BrowseButtonTextColor);
  EXPECT_EQ(Control(W().RevealButton).Background, d.RevealButtonColor);
  EXPECT_EQ(Control(W().RevealButton).TextColor, d.RevealButtonTextColor);
  EXPECT_EQ(Control(W().OkButton).Background, d.OkButtonColor);
  EXPECT_EQ(Control(W().OkButton).TextColor, d.OkButtonTextColor);
  EXPECT_EQ(Control(W().ExitButton).Background, d.ExitButtonColor);
  EXPECT_EQ(Control(W().ExitButton).TextColor, d.ExitButtonTextColor);
  // What the design does not touch keeps its construction colours.
  EXPECT_EQ(Control(W().BackPanel).Background, 0xC0DCC0u);
  EXPECT_EQ(Control(W().ProgressBar).Background, 0u);
}

// The caption is visible on the label, but the address is not, so it is read from the form's
// state.
TEST_F(FlowTest, PackageLinkTextsReplaceTheBuiltInOnes) {
  Package.LinkUrl = "https://packager.example.invalid/info";
  Package.LinkCaption = "Mehr erfahren";
  Start();
  EXPECT_EQ(Control(W().LinkLabel).Text, "Mehr erfahren");
  EXPECT_EQ(Form->State().LinkUrl, Package.LinkUrl);
}

// Counterpart of the test above: with neither text in the package, both the caption and the
// address fall back.
TEST_F(FlowTest, WithoutLinkTextsTheBuiltInOnesShow) {
  Start();
  EXPECT_EQ(Control(W().LinkLabel).Text, FallbackLinkCaption());
  EXPECT_EQ(Form->State().LinkUrl, kFallbackLinkUrl);
}

// The position is that of a 672 by 453 window centred on 1024 by 768: (1024 - 672) / 2 = 176, and
// (768 - 453) / 2 = 157.5, cut to 157.
TEST_F(FlowTest, WindowIsCentredAndTabStopsFollowTheirOrder) {
  Start();
  const tk::Rect& bounds = Control(W().MainWindow).Options.Bounds;
  EXPECT_EQ(bounds.Left, 176);
  EXPECT_EQ(bounds.Top, 157);
  EXPECT_EQ(bounds.Width, 672);
  EXPECT_EQ(bounds.Height, 453);
  EXPECT_TRUE(Control(W().MainWindow).Options.NoMaximize);

  // Starting from a known control makes the order testable; the fourth Tab must come back to it,
  // which closes the circle.
  Tk.SetFocus(W().PasswordEdit);
  std::vector<tk::ControlId> visited;
  for (int i = 0; i < 4; ++i) {
    // Each Tab is processed before the focus is read; queued together, only the last stop would be
    // seen.
    Tk.Queue(tk::user::Tab());
    Tk.ProcessMessages();
    visited.push_back(Tk.Focused());
  }
  // The browse and reveal buttons do not appear here, so Tab must pass over them.
  const std::vector<tk::ControlId> order = {W().DestinationEdit, W().OkButton, W().ExitButton,
                                            W().PasswordEdit};
  EXPECT_EQ(visited, order);
}

// A picture's size and the one drawing it should lead to; Target is in the pixels of the canvas.
struct PictureCase {
  int Width, Height;
  bool Stretched;
  tk::Rect Target;
};

// Shared by the tests at both resolutions. The ASSERT leaves the helper before calls[0] is read
// from an empty list.
void ExpectOneDrawing(const std::vector<tk::DrawCall>& calls, const PictureCase& c) {
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Stretched, c.Stretched);
  EXPECT_EQ(calls[0].Target.Left, c.Target.Left);
  EXPECT_EQ(calls[0].Target.Top, c.Target.Top);
  EXPECT_EQ(calls[0].Target.Width, c.Target.Width);
  EXPECT_EQ(calls[0].Target.Height, c.Target.Height);
}

class Pictures : public FlowTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(Pictures, SitInTheBoxAsTheirSizeSays) {
  const PictureCase& c = GetParam();
  Package.Picture = BitmapFile(c.Width, c.Height);
  Start();
  // Asks for a fresh paint, and only the last recorded one is compared, so earlier paints do not
  // matter.
  Tk.Repaint(W().PictureBox);
  ASSERT_FALSE(Control(W().PictureBox).Paints.empty());
  ExpectOneDrawing(Control(W().PictureBox).Paints.back(), c);
}

// The box is 385 by 185. A picture drawn in its own size is aligned right and to the top: 385 -
// 200 = 185, and 385 - 500 = -115, where the left part is cut off. 500 by 100 shows that too much
// width alone does not cause stretching; 385 by 300 shows that full width with too much height
// does.
INSTANTIATE_TEST_SUITE_P(Flow, Pictures,
                         ::testing::Values(PictureCase{385, 185, false, {0, 0, 385, 185}},
                                           PictureCase{500, 300, true, {0, 0, 385, 185}},
                                           PictureCase{385, 300, true, {0, 0, 385, 185}},
                                           PictureCase{200, 100, false, {185, 0, 200, 100}},
                                           PictureCase{500, 100, false, {-115, 0, 500, 100}}));

// On a screen of 144 dpi the box is 578 by 278 pixels, and the rules compare it with the
// picture scaled alike.
class CanvasAt144Dpi : public tk::Canvas {
 public:
  int Width() const override { return Scaled(385); }
  int Height() const override { return Scaled(185); }
  // Multiplies by 144 / 96 = 1.5 and rounds halves up: 385 gives 1156 / 2 = 578, and 185 gives 556
  // / 2 = 278.
  int Scaled(int length) const override { return (length * 3 + 1) / 2; }
  // The position arrives in pixels and is recorded as it is; only the bitmap's own size still has
  // to be scaled.
  void Draw(const tk::Bitmap& bitmap, int left, int top) override {
    Calls.push_back({false, {left, top, Scaled(bitmap.Width()), Scaled(bitmap.Height())}});
  }
  void DrawStretched(const tk::Bitmap&, const tk::Rect& target) override {
    Calls.push_back({true, target});
  }
  std::vector<tk::DrawCall> Calls;
};

// Needs no package and no form, since PaintPicture is called directly on the canvas.
class PicturesAt144Dpi : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PicturesAt144Dpi, SitInTheScaledBoxAsTheirScaledSizeSays) {
  const PictureCase& c = GetParam();
  tk::HeadlessToolkit toolkit;
  // The ASSERT below guards the dereference in the call of PaintPicture.
  const std::unique_ptr<tk::Bitmap> picture = toolkit.LoadBitmap(BitmapFile(c.Width, c.Height));
  ASSERT_TRUE(picture);
  CanvasAt144Dpi canvas;
  PaintPicture(canvas, *picture);
  ExpectOneDrawing(canvas.Calls, c);
}

// A width of 200 becomes 300 and starts at 578 - 300 = 278; 500 becomes 750 and starts at 578 -
// 750 = -172. Unscaled picture sizes would give other positions.
INSTANTIATE_TEST_SUITE_P(Flow, PicturesAt144Dpi,
                         ::testing::Values(PictureCase{385, 185, false, {0, 0, 578, 278}},
                                           PictureCase{500, 300, true, {0, 0, 578, 278}},
                                           PictureCase{200, 100, false, {278, 0, 300, 150}},
                                           PictureCase{500, 100, false, {-172, 0, 750, 150}}));

// Empty picture bytes, and bytes the bitmap loader cannot read, both leave the box empty.
class EmptyPictures : public FlowTest, public ::testing::WithParamInterface<const char*> {};

// The box must have been painted, yet with no drawing in that paint. Checking Paints first tells
// an empty paint from no paint at all.
TEST_P(EmptyPictures, DrawNothingAndStartUpGoesOn) {
  Package.Picture = GetParam();
  Start();
  EXPECT_FALSE(Tk.CloseRequested());
  Tk.Repaint(W().PictureBox);
  ASSERT_FALSE(Control(W().PictureBox).Paints.empty());
  EXPECT_TRUE(Control(W().PictureBox).Paints.back().empty());
}

INSTANTIATE_TEST_SUITE_P(Flow, EmptyPictures, ::testing::Values("", "not a bitmap at all"));

}  // namespace
}  // namespace sdf::test
