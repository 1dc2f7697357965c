// The rules every window backend leaves to the toolkit: colours at creation, input and tab
// order, when a close takes effect, and which key releases are key-ups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/colors.h"
#include "toolkit/control_tree.h"
#include "toolkit/deferred_close.h"
#include "toolkit/held_keys.h"
#include "toolkit/navigation.h"

namespace tk {
namespace {

using Tree = ControlTree<ControlNode>;

ControlId Add(Tree& tree, ControlKind kind, ControlId parent, bool tabStop = false) {
  ControlOptions options;
  options.Kind = kind;
  options.Parent = parent;
  options.TabStop = tabStop;
  return tree.Add(options, {}).Id;
}

TEST(ControlTreeTest, ANewControlTakesItsParentsColoursOfThatMoment) {
  Tree tree;
  const ControlId window = Add(tree, ControlKind::Window, kNoControl);
  EXPECT_EQ(tree.At(window).Background, syscolor::ButtonFace);
  EXPECT_EQ(tree.At(window).TextColor, syscolor::WindowText);

  tree.At(window).Background = 0xC0DCC0;
  tree.At(window).TextColor = syscolor::Window;
  const ControlId panel = Add(tree, ControlKind::GradientPanel, window);
  tree.At(window).Background = 0x123456;  // later changes stay with the parent
  const ControlId label = Add(tree, ControlKind::Label, panel);
  const ControlId second = Add(tree, ControlKind::Window, kNoControl);

  struct Case {
    ControlId Id;
    Color Background, Text;
  };
  for (const Case& c : {Case{panel, 0xC0DCC0, syscolor::Window},
                        Case{label, 0xC0DCC0, syscolor::Window},
                        Case{second, syscolor::ButtonFace, syscolor::WindowText}}) {
    EXPECT_EQ(tree.At(c.Id).Background, c.Background) << "control " << c.Id;
    EXPECT_EQ(tree.At(c.Id).TextColor, c.Text) << "control " << c.Id;
  }
  EXPECT_EQ(tree.MainWindow(), window);
  EXPECT_EQ(tree.RootOf(label), window);
  EXPECT_THROW(tree.At(99), std::out_of_range);
}

TEST(ControlTreeTest, SystemColoursAreNamedByTheTopBitWhateverTheOtherHighBits) {
  struct Case {
    Color Value;
    bool System;
    int Index;
  };
  for (const Case& c : {Case{syscolor::Window, true, 5}, Case{syscolor::HotLight, true, 26},
                        Case{syscolor::ButtonFace, true, 15}, Case{0x00FF0000, false, 0},
                        Case{0x7F000000, false, 0}}) {
    EXPECT_EQ(IsSystemColor(c.Value), c.System) << std::hex << c.Value;
    if (c.System) {
      EXPECT_EQ(SystemColorIndex(c.Value), c.Index) << std::hex << c.Value;
    }
  }
  EXPECT_EQ(RgbOf(0x7F123456), 0x123456u);
}

// A window like the program's: two edits and a button in tab order on a panel, a label
// between them that is no tab stop, a button on the window, and a second window with a tab
// stop of its own.
struct Form {
  Form() {
    Window = Add(tree, ControlKind::Window, kNoControl);
    Panel = Add(tree, ControlKind::GradientPanel, Window);
    Password = Add(tree, ControlKind::Edit, Panel, true);
    Label = Add(tree, ControlKind::Label, Panel);
    Destination = Add(tree, ControlKind::Edit, Panel, true);
    Ok = Add(tree, ControlKind::Button, Panel, true);
    Exit = Add(tree, ControlKind::Button, Window, true);
    Other = Add(tree, ControlKind::Window, kNoControl);
    Foreign = Add(tree, ControlKind::Button, Other, true);
  }
  ControlNode& operator[](ControlId Form::*control) { return tree.At(this->*control); }

  Tree tree;
  ControlId Window{}, Panel{}, Password{}, Label{}, Destination{}, Ok{}, Exit{}, Other{},
      Foreign{};
};

TEST(TabOrderTest, TabVisitsTheWindowsTabStopsInCreationOrderThatTakeInput) {
  struct Case {
    const char* Name;
    void (*Change)(Form&);
    ControlId Form::*From;  // nullptr: no focus
    bool Forward;
    ControlId Form::*Expected;  // nullptr: none
  };
  using F = Form;
  const auto none = [](Form&) {};
  const Case cases[] = {
      {"first from no focus", none, nullptr, true, &F::Password},
      {"last from no focus", none, nullptr, false, &F::Exit},
      {"next", none, &F::Password, true, &F::Destination},
      {"from a label, its place", none, &F::Label, true, &F::Destination},
      {"back from a label", none, &F::Label, false, &F::Password},
      {"wraps forward", none, &F::Exit, true, &F::Password},
      {"wraps backward", none, &F::Password, false, &F::Exit},
      {"from another window: the first", none, &F::Foreign, true, &F::Password},
      {"hidden skipped", [](Form& f) { f[&F::Destination].Visible = false; }, &F::Password, true,
       &F::Ok},
      {"disabled skipped", [](Form& f) { f[&F::Ok].Enabled = false; }, &F::Destination, true,
       &F::Exit},
      {"destroyed skipped", [](Form& f) { f[&F::Password].Destroyed = true; }, &F::Exit, true,
       &F::Destination},
      {"a disabled parent takes its children out", [](Form& f) { f[&F::Panel].Enabled = false; },
       &F::Exit, true, &F::Exit},
      {"a hidden parent too", [](Form& f) { f[&F::Panel].Visible = false; }, &F::Exit, false,
       &F::Exit},
      {"none that takes input",
       [](Form& f) {
         f[&F::Panel].Visible = false;
         f[&F::Exit].Enabled = false;
       },
       nullptr, true, nullptr},
  };
  for (const Case& c : cases) {
    Form form;
    c.Change(form);
    const ControlId from = c.From ? form.*c.From : kNoControl;
    const ControlId expected = c.Expected ? form.*c.Expected : kNoControl;
    EXPECT_EQ(form.tree.NextTabStop(form.Window, from, c.Forward), expected) << c.Name;
  }
  Form form;
  EXPECT_EQ(form.tree.NextTabStop(form.Other, form.Foreign, true), form.Foreign);  // its own only
}

TEST(TabOrderTest, AnActivatedWindowFocusesItsLastControlWhileItTakesInputElseTheFirstStop) {
  struct Case {
    const char* Name;
    void (*Change)(Form&);
    ControlId Form::*Last;  // nullptr: none
    ControlId Form::*Expected;
  };
  using F = Form;
  const auto none = [](Form&) {};
  const Case cases[] = {
      {"the last one back", none, &F::Ok, &F::Ok},
      {"a control that is no tab stop", none, &F::Label, &F::Label},
      {"none yet", none, nullptr, &F::Password},
      {"the window itself", none, &F::Window, &F::Password},
      {"one of another window", none, &F::Foreign, &F::Password},
      {"hidden since", [](Form& f) { f[&F::Ok].Visible = false; }, &F::Ok, &F::Password},
      {"its parent disabled since", [](Form& f) { f[&F::Panel].Enabled = false; }, &F::Ok,
       &F::Exit},
  };
  for (const Case& c : cases) {
    Form form;
    c.Change(form);
    const ControlId last = c.Last ? form.*c.Last : kNoControl;
    EXPECT_EQ(form.tree.FocusOnActivation(form.Window, last), form.*c.Expected) << c.Name;
  }
}

TEST(NavigationTest, TabAndTheArrowKeysMoveTheFocusUnlessTheControlKeepsThem) {
  const ControlKind edit = ControlKind::Edit, rich = ControlKind::RichText,
                    button = ControlKind::Button;
  const HeldModifiers none, shift{true, false, false}, control{false, true, false},
      alt{false, false, true};
  struct Case {
    const char* Name;
    int Key;
    HeldModifiers Held;
    const ControlKind* Focused;
    FocusMove Expected;
  };
  const Case cases[] = {
      {"Tab", key::Tab, none, &edit, FocusMove::Forward},
      {"Shift+Tab", key::Tab, shift, &button, FocusMove::Backward},
      {"Ctrl+Tab is the control's", key::Tab, control, &button, FocusMove::None},
      {"Alt+Tab is the system's", key::Tab, alt, &button, FocusMove::None},
      {"Tab from a control not ours", key::Tab, none, nullptr, FocusMove::Forward},
      {"Down on a button", key::Down, none, &button, FocusMove::Forward},
      {"PageDown on a button", key::PageDown, none, &button, FocusMove::Forward},
      {"Up on a button", key::Up, none, &button, FocusMove::Backward},
      {"PageUp on a button", key::PageUp, none, &button, FocusMove::Backward},
      {"Right in an edit moves the caret", key::Right, none, &edit, FocusMove::None},
      {"Left in an edit moves the caret", key::Left, none, &edit, FocusMove::None},
      {"Down in an edit moves the focus", key::Down, none, &edit, FocusMove::Forward},
      {"Up in an edit moves the focus", key::Up, none, &edit, FocusMove::Backward},
      {"Down in a rich-text view scrolls", key::Down, none, &rich, FocusMove::None},
      {"arrows on a control not ours", key::Left, none, nullptr, FocusMove::None},
      {"Return", key::Return, none, &button, FocusMove::None},
      {"a letter", 'A', none, &edit, FocusMove::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FocusMoveFor(c.Key, c.Held, c.Focused), c.Expected) << c.Name;
}

TEST(DeferredCloseTest, ACloseTakesEffectOnlyBackInTheOutermostLoop) {
  // Steps: 'L' the outermost loop starts, '(' a dispatch, a ProcessMessages or a modal loop
  // begins, ')' one ends, 'c' a close of window 1 arrives; 'N' the loop of a modal window 2
  // starts inside, 'n' it ends, 'd' a close of window 2 arrives. Expected: for 'c' and 'd',
  // "now" or "waits"; for ')' and 'L', the window due then ("1") or nothing ("-").
  struct Case {
    std::string Steps;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"Lc", {"-", "now"}},                                // the loop, between dispatches
      {"L(c)", {"-", "now", "-"}},                         // the loop's own dispatch
      {"L((c))", {"-", "waits", "-", "1"}},                // a handler's nested dispatch
      {"L(((c)))", {"-", "waits", "-", "-", "1"}},         // a box's loop inside a run
      {"L((c)(", {"-", "waits", "-"}},                     // still nested: still waiting
      {"L((c))(c)", {"-", "waits", "-", "1", "now", "-"}},
      {"L))(c)", {"-", "-", "-", "now", "-"}},             // stray ends count for nothing
      {"c", {"waits"}},                                    // before the loop
      {"(c)", {"waits", "-"}},                             // a box at start-up
      {"(c)L", {"waits", "-", "1"}},                       // due once the loop starts
      {"L(N(d)", {"-", "now", "-"}},                       // the modal window's own dispatch
      {"L(N((d))", {"-", "waits", "-", "2"}},              // due back in its own loop
      {"L(N(c)", {"-", "waits", "-"}},                     // the window below it waits
      {"L(N(c)n)", {"-", "waits", "-", "1"}},              // until the outermost loop
  };
  for (const Case& c : cases) {
    DeferredClose closes;
    DeferredClose::Nested outer;
    std::vector<std::string> seen;
    auto record = [&seen](ControlId due) { seen.push_back(due == kNoControl ? "-" : std::to_string(due)); };
    for (const char step : c.Steps) {
      if (step == 'L') record(closes.EnterLoop());
      if (step == '(') closes.Begin();
      if (step == ')') record(closes.End());
      if (step == 'c') seen.push_back(closes.Close(1) ? "now" : "waits");
      if (step == 'N') outer = closes.EnterNested(2);
      if (step == 'n') closes.LeaveNested(outer);
      if (step == 'd') seen.push_back(closes.Close(2) ? "now" : "waits");
    }
    EXPECT_EQ(seen, c.Expected) << c.Steps;
    const bool waiting =
        c.Steps == "L((c)(" || c.Steps == "c" || c.Steps == "(c)" || c.Steps == "L(N(c)";
    EXPECT_EQ(closes.Waiting(), waiting) << c.Steps;
  }
}

TEST(HeldKeysTest, AReleaseIsAKeyUpOnlyOfTheControlItsPressWentTo) {
  // Steps: 'p' press, 'r' release, 'f' focus lost; each on a control and key.
  struct Step {
    char What;
    ControlId Control;
    int Key;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
    std::vector<bool> Releases;  // the answer of each release, in order
  };
  const Case cases[] = {
      {"press and release", {{'p', 1, 13}, {'r', 1, 13}}, {true}},
      {"released twice", {{'p', 1, 13}, {'r', 1, 13}, {'r', 1, 13}}, {true, false}},
      {"release without press (a box's Return)", {{'r', 1, 13}}, {false}},
      {"pressed on another control", {{'p', 2, 13}, {'r', 1, 13}}, {false}},
      {"the focus went away", {{'p', 1, 13}, {'f', 1, 0}, {'r', 1, 13}}, {false}},
      {"another control's focus loss",
       {{'p', 1, 13}, {'p', 2, 13}, {'f', 2, 0}, {'r', 1, 13}, {'r', 2, 13}},
       {true, false}},
      {"keys apart", {{'p', 1, 13}, {'p', 1, 27}, {'r', 1, 27}, {'r', 1, 13}}, {true, true}},
  };
  for (const Case& c : cases) {
    HeldKeys keys;
    std::vector<bool> releases;
    for (const Step& step : c.Steps) {
      if (step.What == 'p') keys.Press(step.Control, step.Key);
      if (step.What == 'f') keys.FocusLost(step.Control);
      if (step.What == 'r') releases.push_back(keys.Release(step.Control, step.Key));
    }
    EXPECT_EQ(releases, c.Releases) << c.Name;
  }
}

}  // namespace
}  // namespace tk
