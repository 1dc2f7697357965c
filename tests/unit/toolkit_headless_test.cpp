/*
 * Drives the headless toolkit the way a user would and checks what the controls, the event log and
 * the bitmap reader report. User actions are queued as steps; ProcessMessages runs at most one of
 * them, while RunLoop shows the window and keeps going until the window closes or the script can't
 * go on. Handlers may call ProcessMessages themselves, so later steps can run inside an earlier
 * one, and a close asked for there waits until control is back in the loop. Dialog answers are
 * queued apart from the steps, before the dialog opens. The bitmap tests build their input byte by
 * byte and compare the parser with LoadBitmap.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/bitmap_info.h"
#include "toolkit/headless/headless.h"

namespace tk {
namespace {

// A control is a tab stop only when asked for here, so Reveal can be clicked and focused but Tab
// passes it by.
ControlOptions Options(ControlKind kind, ControlId parent, bool tabStop = false) {
  ControlOptions options;
  options.Kind = kind;
  options.Parent = parent;
  options.TabStop = tabStop;
  return options;
}

Handlers OnClick(std::function<void()> click) {
  Handlers on;
  on.Click = std::move(click);
  return on;
}

// A small window shaped like the program's: two edits and two buttons in tab order, a button
// and a rich-text view outside it, and a run loop inside the OK handler.
class HeadlessForm : public ::testing::Test {
 protected:
  // The order of the Create calls is the tab order the tests expect: Password, Destination, Ok,
  // Exit. Parents come first because their ids go into the options of their children.
  void SetUp() override {
    ControlOptions window = Options(ControlKind::Window, kNoControl);
    window.Bounds = Rect{0, 0, 672, 453};
    Handlers windowOn;
    windowOn.Destroy = [this] { ++destroyed; };
    Window = tk.Create(window, windowOn);
    Panel = tk.Create(Options(ControlKind::GradientPanel, Window), {});
    Status = tk.Create(Options(ControlKind::Label, Panel), {});
    ControlOptions password = Options(ControlKind::Edit, Panel, true);
    password.Password = true;
    Handlers passwordOn;
    // Only the password edit records key-ups, so an empty keys list means that none reached this
    // edit, not that no key was pressed.
    passwordOn.KeyUp = [this](int key) { keys.push_back(key); };
    Password = tk.Create(password, passwordOn);
    Destination = tk.Create(Options(ControlKind::Edit, Panel, true), {});
    Ok = tk.Create(Options(ControlKind::Button, Panel, true), OnClick([this] { OkClick(); }));
    // Exit only raises the flag and leaves the window open; OkClick notices it at its next loop
    // test.
    Exit = tk.Create(Options(ControlKind::Button, Panel, true), OnClick([this] { cancel = true; }));
    Reveal = tk.Create(Options(ControlKind::Button, Panel), OnClick([this] { ++reveals; }));
    Handlers richOn;
    richOn.Link = [this](const std::string& url) { links.push_back(url); };
    Rich = tk.Create(Options(ControlKind::RichText, Panel), richOn);
  }

  // Writes five entries, letting the window handle input before each, as a run does.
  void OkClick() {
    // The flag is tested before each entry, so an Exit click handled while entry 3 is on show
    // leaves three entries written and the fourth never begun. The status text is set before
    // ProcessMessages, so that a conditional step can wait for a given entry.
    for (int entry = 1; entry <= 5 && !cancel; ++entry) {
      tk.SetText(Status, "entry " + std::to_string(entry));
      tk.SetText(Window, std::to_string(entry * 20) + " %");
      written.push_back(entry);
      tk.ProcessMessages();
    }
  }

  HeadlessToolkit tk;
  ControlId Window{}, Panel{}, Status{}, Password{}, Destination{}, Ok{}, Exit{}, Reveal{}, Rich{};
  std::vector<int> written, keys;
  std::vector<std::string> links;
  bool cancel = false;
  int reveals = 0, destroyed = 0;
};

TEST_F(HeadlessForm, StepsRunOnePerProcessMessagesInQueueOrder) {
  tk.Queue(user::Type(Password, "geheim"));
  tk.Queue(user::Click(Reveal));
  tk.Queue(user::PressEnter());

  // Each call runs exactly one step, so the click on Reveal has not happened yet when the first
  // checks are made.
  tk.ProcessMessages();
  EXPECT_EQ(tk.Text(Password), "geheim");
  // The mask changes only what is displayed: six characters show as six stars, while Text still
  // returns the real input.
  EXPECT_EQ(tk.State(Password).Displayed(), "******");
  EXPECT_EQ(tk.Focused(), Password);
  EXPECT_EQ(reveals, 0);
  tk.ProcessMessages();
  EXPECT_EQ(reveals, 1);
  EXPECT_EQ(tk.Focused(), Reveal);  // a pressed button takes the focus
  tk.ProcessMessages();
  EXPECT_TRUE(keys.empty());  // Enter went to the focused button, not the edit
  EXPECT_EQ(tk.PendingSteps(), 0u);
  tk.ProcessMessages();  // a dry queue is no error
}

TEST_F(HeadlessForm, ConditionalStepWaitsForItsConditionInsideANestedRun) {
  tk.Queue(user::Click(Ok));
  // The condition is tried from the ProcessMessages calls inside OkClick. It fails for entries 1
  // and 2 and holds at entry 3, where the Exit click runs and sets cancel.
  tk.When(
      [this] {
        EXPECT_EQ(tk.Text(Destination), "");  // the step behind this one is held back
        return tk.Text(Status) == "entry 3";
      },
      user::Click(Exit));
  tk.Queue(user::Type(Destination, "late"));
  tk.RunLoop(Window);

  EXPECT_EQ(written, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(tk.Text(Destination), "late");  // run by the loop once the click had returned
  // The history keeps each caption in turn, 20 % per entry, so it also proves that no fourth entry
  // was started.
  EXPECT_EQ(tk.State(Window).TextHistory, (std::vector<std::string>{"20 %", "40 %", "60 %"}));
  EXPECT_FALSE(tk.Closed());  // the script ran dry without a close
  EXPECT_EQ(destroyed, 0);
}

TEST_F(HeadlessForm, ConditionThatNeverHoldsStallsTheLoop) {
  tk.When([] { return false; }, user::Click(Exit));
  tk.Queue(user::CloseWindow(Window));
  // The loop returns instead of waiting for ever when the first step can't run. The close behind
  // it is not pulled forward, which is why both steps are still pending.
  tk.RunLoop(Window);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(tk.CloseRequested());
  EXPECT_EQ(tk.PendingSteps(), 2u);
}

TEST_F(HeadlessForm, CloseTakesEffectOnlyBackInTheLoop) {
  bool ranOn = false;
  const ControlId closer = tk.Create(Options(ControlKind::Button, Panel), OnClick([&] {
    // This runs inside the button's handler, so the close can only be noted. The window lives on
    // until the handler has returned, and the Reveal step is left in the queue.
    tk.PostClose(Window);
    tk.ProcessMessages();  // the pending close keeps the next step from running
    ranOn = true;
  }));
  tk.Queue(user::Click(closer));
  tk.Queue(user::Click(Reveal));

  tk.RunLoop(Window);
  EXPECT_TRUE(ranOn);
  EXPECT_EQ(reveals, 0);
  EXPECT_EQ(tk.PendingSteps(), 1u);
  EXPECT_TRUE(tk.CloseRequested());
  EXPECT_TRUE(tk.Closed());
  EXPECT_EQ(destroyed, 1);
  ASSERT_FALSE(tk.Events().empty());
  EXPECT_TRUE(std::holds_alternative<WindowDestroyed>(tk.Events().back()));
}

TEST_F(HeadlessForm, CloseControlDuringARunLetsTheRunFinish) {
  tk.Queue(user::Click(Ok));
  // This step runs during the first entry. From then on the waiting close holds back further
  // steps, so the Exit click can't cancel the run and all five entries are written.
  tk.Queue(user::CloseWindow(Window));
  tk.Queue(user::Click(Exit));  // never reached: the close ends the loop first
  tk.RunLoop(Window);
  EXPECT_EQ(written, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(cancel);
  EXPECT_TRUE(tk.Closed());
}

TEST_F(HeadlessForm, CloseBeforeTheLoopOpensAndClosesAtOnce) {
  // With no loop running the close is merely remembered. RunLoop then shows the window first and
  // closes it before taking any step, so Reveal is never clicked.
  tk.PostClose(Window);
  EXPECT_TRUE(tk.CloseRequested());
  EXPECT_FALSE(tk.Closed());
  EXPECT_EQ(destroyed, 0);
  tk.Queue(user::Click(Reveal));
  tk.RunLoop(Window);
  EXPECT_TRUE(tk.State(Window).Shown);
  EXPECT_TRUE(tk.Closed());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(reveals, 0);
}

TEST_F(HeadlessForm, TabVisitsVisibleEnabledTabStopsInCreationOrder) {
  // Runs one move per ProcessMessages and notes the focus after each, so a move that changes
  // nothing repeats the previous control.
  auto tabs = [this](std::vector<UserAction> moves) {
    std::vector<ControlId> visited;
    for (UserAction& move : moves) {
      tk.Queue(std::move(move));
      tk.ProcessMessages();
      visited.push_back(tk.Focused());
    }
    return visited;
  };
  // Nothing has the focus yet because no loop has shown the window, so the first Tab lands on the
  // first stop and the fifth wraps round to it.
  EXPECT_EQ(tabs({user::Tab(), user::Tab(), user::Tab(), user::Tab(), user::Tab()}),
            (std::vector<ControlId>{Password, Destination, Ok, Exit, Password}));
  EXPECT_EQ(tabs({user::ShiftTab(), user::ShiftTab()}), (std::vector<ControlId>{Exit, Ok}));

  // This leaves Password and Ok as the only stops. Reveal was created after both, so Tab from
  // there wraps to Password.
  tk.SetVisible(Destination, false);
  tk.SetEnabled(Exit, false);
  tk.SetFocus(Reveal);  // not a tab stop itself: Tab goes on from its place
  EXPECT_EQ(tabs({user::Tab(), user::Tab(), user::ShiftTab()}),
            (std::vector<ControlId>{Password, Ok, Password}));

  // All the tab stops sit on this panel, so none is left to move to and the focus stays where it
  // was.
  tk.SetEnabled(Panel, false);  // a disabled parent takes its children out
  EXPECT_EQ(tabs({user::Tab()}), (std::vector<ControlId>{Password}));

  tk.SetEnabled(Panel, true);
  tk.SetFocus(Ok);  // arrows move on from a button; in an edit, left and right are its own
  // Up skips the hidden Destination and enters the edit, Right stays there, and Down goes back to
  // Ok. Only Right gives the edit a key-up: the press of Up went to the button, and Down moved the
  // focus away.
  EXPECT_EQ(tabs({user::PressKey(key::Up), user::PressKey(key::Right), user::PressKey(key::Down)}),
            (std::vector<ControlId>{Password, Password, Ok}));
  EXPECT_EQ(keys, (std::vector<int>{key::Right}));
}

TEST_F(HeadlessForm, ShowingTheWindowAndClosingABoxHandTheFocusOn) {
  // The script is empty, so this only shows the window and returns.
  tk.RunLoop(Window);
  EXPECT_EQ(tk.Focused(), Password);  // the first tab stop of the window just shown
  tk.SetFocus(Ok);
  tk.MessageBox(Window, "Hinweis", "Weiter", mb::Ok);
  EXPECT_EQ(tk.Focused(), Ok);  // back where it was
  // The control that had the focus can no longer take it back after the box, so the first tab stop
  // gets it instead.
  tk.SetEnabled(Ok, false);
  tk.MessageBox(Window, "Hinweis", "Weiter", mb::Ok);
  EXPECT_EQ(tk.Focused(), Password);
  tk.SetFocus(Exit);
  tk.MessageBox(kNoControl, "Hinweis", "Ohne Besitzer", mb::Ok);
  EXPECT_EQ(tk.Focused(), Exit);  // a box without owner gives no window the focus back
}

TEST_F(HeadlessForm, InputToHiddenOrDisabledControlsIsDropped) {
  tk.SetEnabled(Ok, false);
  tk.SetVisible(Destination, false);
  // The focus is set before the edit is disabled, so that Enter meets a focused control that takes
  // no input.
  tk.SetFocus(Password);
  tk.SetEnabled(Password, false);
  tk.Queue(user::Click(Ok));
  tk.Queue(user::Type(Destination, "x"));
  tk.Queue(user::PressEnter());
  tk.Queue(user::KeyUp(Password, 13));
  // A dropped step still uses up its call, so four steps need four calls.
  for (int i = 0; i < 4; ++i) tk.ProcessMessages();
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(tk.Text(Destination), "");
  EXPECT_TRUE(keys.empty());

  tk.SetEnabled(Ok, true);
  tk.SetEnabled(Password, true);
  // Disabling the edit did not move the focus, so once it is enabled again Enter reaches it
  // without a new SetFocus.
  tk.Queue(user::PressEnter());
  tk.Queue(user::ClickLink(Rich, "http://example.invalid/"));
  tk.Queue(user::Click(Ok));
  for (int i = 0; i < 3; ++i) tk.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<int>{13}));
  EXPECT_EQ(links, (std::vector<std::string>{"http://example.invalid/"}));
  EXPECT_EQ(written.size(), 5u);
}

TEST_F(HeadlessForm, AReleaseWhosePressWentElsewhereIsNoKeyUp) {
  tk.SetFocus(Password);
  tk.Queue(user::ReleaseKey(13));  // the Return that closed a box, released on the edit
  // PressEnter brings its own release. Of the three releases in this script only that one has a
  // matching press, hence a single 13.
  tk.Queue(user::PressEnter());
  tk.Queue(user::ReleaseKey(13));  // released once already
  for (int i = 0; i < 3; ++i) tk.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<int>{13}));
}

TEST_F(HeadlessForm, ScriptNamingTheWrongKindOfControlIsRefused) {
  // A wrong step throws from Queue itself, so a mistake in a script shows at the line that made
  // it. An existing control of the wrong kind gives invalid_argument, an unknown id out_of_range.
  EXPECT_THROW(tk.Queue(user::Type(Ok, "x")), std::invalid_argument);
  EXPECT_THROW(tk.Queue(user::ClickLink(Password, "x")), std::invalid_argument);
  EXPECT_THROW(tk.Queue(user::CloseWindow(Panel)), std::invalid_argument);
  EXPECT_THROW(tk.Queue(user::Click(999)), std::out_of_range);
}

TEST_F(HeadlessForm, BoxesTakeScriptedAnswersThenDefaultsAndKeepTheirOrder) {
  // One answer serves one box. The second box falls back to the default, which is Yes for a Yes/No
  // box and OK for a plain one.
  tk.AnswerBox(mb::IdNo);
  tk.Beep(beep::Exclamation);
  EXPECT_EQ(tk.MessageBox(kNoControl, "Hinweis", "Weiter?", mb::YesNo | mb::IconQuestion),
            mb::IdNo);
  EXPECT_EQ(tk.MessageBox(kNoControl, "Hinweis", "Nochmal?", mb::YesNo), mb::IdYes);
  // The literal is split because a hex escape takes in every hex digit that follows, and the next
  // letter, f, is one.
  EXPECT_EQ(tk.MessageBox(Window, "SDF Fehler",
                          "Pr\xFC"
                          "fsummenfehler",
                          mb::Ok),
            mb::IdOk);
  tk.AnswerFolder(std::string("C:\\Ziel"));
  EXPECT_EQ(tk.BrowseFolder(Window, "Ordner"), std::optional<std::string>("C:\\Ziel"));
  EXPECT_EQ(tk.BrowseFolder(Window, "Ordner"), std::nullopt);

  const auto& events = tk.Events();
  // One beep, three boxes and two folder requests, the cancelled one included, so the first folder
  // request is at index 4.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(std::get<Beeped>(events[0]).Type, beep::Exclamation);
  const auto boxes = tk.EventsOf<BoxShown>();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Flags, mb::YesNo | mb::IconQuestion);
  EXPECT_EQ(boxes[2].Owner, Window);
  EXPECT_EQ(boxes[2].Caption, "SDF Fehler");
  EXPECT_EQ(boxes[2].Text,
            "Pr\xFC"
            "fsummenfehler");
  EXPECT_EQ(boxes[2].Answer, mb::IdOk);
  const auto& folder = std::get<FolderAsked>(events[4]);
  EXPECT_EQ(folder.Owner, Window);
  EXPECT_EQ(folder.Title, "Ordner");
  EXPECT_EQ(folder.Answer, std::optional<std::string>("C:\\Ziel"));
}

TEST_F(HeadlessForm, ControlsStartWithInheritedColoursAndTheSystemMask) {
  tk.SetColor(Panel, 0xC0DCC0);
  tk.SetTextColor(Panel, 0x123456);
  // The button must be created after the panel's colours are set, since it copies them at
  // creation.
  const ControlId button = tk.Create(Options(ControlKind::Button, Panel), {});
  EXPECT_EQ(tk.State(button).Background, 0xC0DCC0u);
  EXPECT_EQ(tk.State(button).TextColor, 0x123456u);
  EXPECT_EQ(tk.State(Destination).PasswordChar, 0);
  EXPECT_EQ(tk.State(Password).PasswordChar, '*');
  // The initial mask comes from the creation options and is not counted; the counter covers only
  // calls to SetPasswordChar, even one that removes the mask.
  EXPECT_EQ(tk.State(Password).PasswordCharCalls, 0);
  tk.SetPasswordChar(Password, 0);
  EXPECT_EQ(tk.State(Password).PasswordCharCalls, 1);
}

TEST(HeadlessWindow, CentresWithFloorDivision) {
  struct Case {
    int screenWidth, screenHeight, left, top;
  };
  // For 640x400 the spare height is 400 - 453 = -53, and half of it rounded down is -27, where C++
  // division would give -26. For 768 it is 315, which gives 157.
  for (const Case& c : {Case{1024, 768, 176, 157}, Case{640, 400, -16, -27}}) {
    HeadlessToolkit tk;
    ControlOptions options = Options(ControlKind::Window, kNoControl);
    options.Bounds = Rect{106, 147, 672, 453};
    const ControlId window = tk.Create(options, {});
    // The first case relies on 1024x768 being the size a new toolkit starts with.
    if (c.screenWidth != 1024) tk.SetScreenSize(c.screenWidth, c.screenHeight);
    tk.CenterOnScreen(window);
    EXPECT_EQ(tk.State(window).Options.Bounds.Left, c.left);
    EXPECT_EQ(tk.State(window).Options.Bounds.Top, c.top);
    const auto centred = tk.EventsOf<WindowCentered>();
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0].Left, c.left);
    EXPECT_EQ(centred[0].Top, c.top);
  }
}

TEST(HeadlessWindow, PaintBoxesPaintWhenShownAndWhenInvalidated) {
  HeadlessToolkit tk;
  const std::unique_ptr<Bitmap> picture = tk.LoadBitmap("");
  ASSERT_NE(picture, nullptr);
  const ControlId window = tk.Create(Options(ControlKind::Window, kNoControl), {});
  ControlOptions box = Options(ControlKind::PaintBox, window);
  box.Bounds = Rect{264, 8, 385, 185};
  Handlers on;
  // The handler holds the picture by reference, so the picture has to outlive each paint. Both
  // draws of one call land in one entry of Paints.
  on.Paint = [&](Canvas& canvas) {
    canvas.Draw(*picture, canvas.Width() - picture->Width(), 0);
    canvas.DrawStretched(*picture, Rect{0, 0, canvas.Width(), canvas.Height()});
  };
  const ControlId paintBox = tk.Create(box, on);
  tk.ProcessMessages();
  EXPECT_TRUE(tk.State(paintBox).Paints.empty());  // nothing is on screen before the loop

  tk.RunLoop(window);
  ASSERT_EQ(tk.State(paintBox).Paints.size(), 1u);
  const std::vector<DrawCall>& calls = tk.State(paintBox).Paints[0];
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].Stretched);
  EXPECT_EQ(calls[0].Target.Left, 385);
  EXPECT_EQ(calls[0].Target.Width, 0);
  EXPECT_TRUE(calls[1].Stretched);
  EXPECT_EQ(calls[1].Target.Height, 185);

  tk.ProcessPaint(paintBox);  // nothing pending
  EXPECT_EQ(tk.State(paintBox).Paints.size(), 1u);
  tk.Invalidate(paintBox);
  // Handling the window's paint also reaches the invalidated box on it, while Repaint below needs
  // no separate ProcessPaint.
  tk.ProcessPaint(window);
  EXPECT_EQ(tk.State(paintBox).Paints.size(), 2u);
  tk.Repaint(paintBox);
  EXPECT_EQ(tk.State(paintBox).Paints.size(), 3u);
}

// A bitmap of the given layout with room for its pixels (less `cut` bytes).
std::string Bmp(bool fileHeader, std::uint32_t headerSize, std::int32_t width, std::int32_t height,
                int bits, std::uint32_t compression = 0, std::size_t cut = 0) {
  std::string info;
  // Writes the lowest byte first, so put(40, 4) gives 28 00 00 00. A negative height goes in as
  // two's complement: -185 becomes 47 FF FF FF.
  auto put = [&info](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) info.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(headerSize, 4);
  // The 12-byte header has 16-bit sizes and no compression field, so the compression argument has
  // no effect here.
  if (headerSize == 12) {
    put(static_cast<std::uint32_t>(width), 2);
    put(static_cast<std::uint32_t>(height), 2);
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
  } else {
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    put(compression, 4);
    // Pads with zeros up to the stated header size. Twenty bytes are written by now, so a 40-byte
    // header gets 20 more; a size below 20 would make the unsigned subtraction wrap.
    info.append(headerSize - info.size(), '\0');
  }
  const std::size_t entry = headerSize == 12 ? 3 : 4;
  // Only depths up to 8 bits have a palette: 8 bits with 4-byte entries take 256 * 4 = 1024 bytes,
  // 4 bits with 3-byte entries 16 * 3 = 48.
  if (bits <= 8) info.append((std::size_t{1} << bits) * entry, '\x7F');
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, which round up to 3
  // units or 12 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
  // cut must not exceed the pixel size, or the unsigned length wraps.
  std::string pixels(stride * rows - cut, '\x55');
  if (!fileHeader) return info + pixels;
  std::string file = "BM";
  const std::uint64_t offset = 14 + info.size();
  const std::uint64_t size = 14 + info.size() + pixels.size();
  // With the two letters, these three 4-byte fields make up the 14 bytes added above. The pixel
  // offset therefore sits at bytes 10 to 13, which the refusal test patches.
  for (std::uint64_t value : {size, std::uint64_t{0}, offset})
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(value >> (8 * i)));
  return file + info + pixels;
}

TEST(HeadlessBitmap, ReadsBothHeaderFormsWithAndWithoutFileHeader) {
  struct Case {
    std::string bytes;
    int width, height;
    bool topDown;
    std::size_t pixelOffset;
  };
  // The last number is the pixel offset from the start of the given bytes: 14 + 40 = 54 with a
  // file header, 40 without. A negative height is reported as positive, with TopDown set.
  const Case cases[] = {
      {Bmp(true, 40, 3, 2, 24), 3, 2, false, 54},
      {Bmp(false, 40, 385, -185, 32), 385, 185, true, 40},
      {Bmp(false, 124, 5, 1, 8), 5, 1, false, 124 + 1024},
      {Bmp(true, 12, 7, 3, 4), 7, 3, false, 14 + 12 + 48},
      {Bmp(false, 12, 1, 1, 24), 1, 1, false, 12},
      {Bmp(false, 40, 9, 4, 8, 1, 9 * 4 - 2), 9, 4, false, 40 + 1024},  // RLE: no size rule
  };
  for (const Case& c : cases) {
    const std::optional<BitmapInfo> info = ParseBitmapInfo(c.bytes);
    ASSERT_TRUE(info) << c.width << "x" << c.height;
    EXPECT_EQ(info->Width, c.width);
    EXPECT_EQ(info->Height, c.height);
    EXPECT_EQ(info->TopDown, c.topDown);
    EXPECT_EQ(info->PixelOffset, c.pixelOffset);
    HeadlessToolkit tk;
    const std::unique_ptr<Bitmap> bitmap = tk.LoadBitmap(c.bytes);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), c.width);
    EXPECT_EQ(bitmap->Height(), c.height);
  }
}

TEST(HeadlessBitmap, RefusesBytesThatAreNoBitmap) {
  std::string badPlanes = Bmp(false, 40, 2, 2, 24);
  // Without a file header the planes field follows three 4-byte fields, so its low byte is at
  // index 12.
  badPlanes[12] = 2;
  std::string offsetPastEnd = Bmp(true, 40, 2, 2, 24);
  // The offset becomes 127, but the file has only 54 + 16 = 70 bytes.
  offsetPastEnd[10] = '\x7F';
  std::string offsetInPalette = Bmp(true, 40, 2, 2, 8);
  // The true offset is 14 + 40 + 1024 = 1078, which needs two bytes, so both are overwritten. The
  // new value, 100, lies past the header but inside the palette.
  offsetInPalette[10] = 100;
  offsetInPalette[11] = 0;
  const std::string cases[] = {
      "not a picture at all, just some text",
      "BM",
      Bmp(true, 40, 2, 2, 24).substr(0, 30),  // header cut short
      Bmp(false, 64, 2, 2, 24),               // unknown header size
      Bmp(false, 40, 0, 2, 24),               // no width
      Bmp(false, 40, 2, 0, 24),               // no height
      Bmp(false, 40, 2, 2, 7),                // no such bit count
      Bmp(false, 40, 2, 2, 24, 1),            // run-length coding needs 8 bits
      Bmp(false, 40, 2, -2, 8, 1),            // and rows from the bottom
      Bmp(false, 40, 2, 2, 24, 4),            // a JPEG payload
      Bmp(true, 40, 3, 2, 24, 0, 1),          // pixels cut short
      Bmp(false, 12, 3, 2, 8, 0, 1),
      badPlanes,
      offsetPastEnd,
      offsetInPalette,
  };
  HeadlessToolkit tk;
  // Bad bytes give an empty result from the parser and a null bitmap from the toolkit, not an
  // exception.
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(ParseBitmapInfo(bytes)) << bytes.size();
    EXPECT_EQ(tk.LoadBitmap(bytes), nullptr) << bytes.size();
  }
  const std::unique_ptr<Bitmap> empty = tk.LoadBitmap("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Width(), 0);
  EXPECT_EQ(empty->Height(), 0);
}

}  // namespace
}  // namespace tk
