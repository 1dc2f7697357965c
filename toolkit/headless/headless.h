// A window backend without a screen, for tests.
//
// It keeps the state every control would show, records what a person would have seen (boxes,
// beeps, captions, paints) and plays a queue of scripted user actions. Steps run in the order
// queued, one per ProcessMessages call (like one queued input message) and one after the other
// in RunLoop; a step queued with When waits, and holds back the steps behind it, until its
// condition holds. Steps may run nested: a handler started by one step may call
// ProcessMessages and so run the next.
//
// The control tree and its rules (colours at creation, which controls take input, tab order),
// when a close takes effect and which key releases are key-ups are the toolkit's own
// (toolkit/control_tree.h, deferred_close.h, held_keys.h), shared with the real window: this
// backend only records and sends the input a real one would. A step is one dispatch, as one
// input message is; PostClose posts the close, which the next step carries out before any
// input, and the CloseWindow action closes at once, as the close control does. Either takes
// effect when RunLoop dispatches it with nothing nested, else once control is back there (a
// close before RunLoop, from a box at start-up, when RunLoop starts); then the window
// is destroyed (its Destroy handler runs) and RunLoop returns. The scripted person acts no more
// once a close is asked for: no input step runs while a close is pending. RunLoop also returns
// when the script runs dry or stalls on a condition; the window then stays open.
//
// Message boxes take the next scripted answer; without one an Ok box answers IdOk and a YesNo
// box IdYes. The folder dialog takes the next scripted folder, the file dialogs the next
// scripted files; without one a dialog is cancelled. While a box or a dialog is open, its modal
// loop runs the posted close and the PostedClose steps at the head of the script, as the
// system's loop dispatches posted messages but no input, and counts as a nested dispatch.
//
// The form's controls (toolkit/forms.h) behave as the system's: a press on a check box, or
// Space while it has the focus, ticks or clears it before its Click handler runs; a list keeps
// the selection a Select step sets. Alt with a letter (PressKey with Held.Alt) reaches the
// control of that access key (toolkit/control_tree.h): a button is clicked, a check box ticked
// or cleared, another control focused.
//
// Paints are recorded once the window is on screen: RunLoop, ProcessMessages and ProcessPaint
// paint what is pending (new, invalidated or shown again). An unknown id throws
// std::out_of_range; a scripted action on the wrong kind of control throws when queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/control_tree.h"
#include "toolkit/deferred_close.h"
#include "toolkit/forms.h"
#include "toolkit/held_keys.h"
#include "toolkit/navigation.h"
#include "toolkit/toolkit.h"

namespace tk {

// One drawing call of a paint handler, with the rectangle it asked for (before clipping).
struct DrawCall {
  bool Stretched = false;
  Rect Target;
};

// What a control shows, beside its node (options, colours, font, visible, enabled, destroyed).
struct ControlState : ControlNode {
  std::string Text;
  std::vector<std::string> TextHistory;  // every SetText, in order: a window's captions
  Color BarColor = 0;
  int Progress = 0;
  std::vector<int> ProgressHistory;  // every SetProgress, in order
  char PasswordChar = 0;             // '*' for a password edit until SetPasswordChar
  int PasswordCharCalls = 0;
  std::string RichText;  // the bytes of the last LoadRichText
  int Caret = 0;
  bool PaintPending = false;                  // invalidated and not painted since
  std::vector<std::vector<DrawCall>> Paints;  // one entry per paint of a PaintBox
  bool Shown = false;  // window: RunLoop or ShowMinimizedNoActivate showed it
  bool Minimized = false;
  bool CloseRequested = false;
  // Forms (toolkit/forms.h).
  std::vector<ListColumn> Columns;
  std::vector<std::vector<std::string>> Rows;
  std::vector<int> Selected;
  bool Checked = false;
  std::function<void(const std::vector<std::string>&)> Drop;  // window: AcceptDrops

  // The text as a person sees it: masked while a password character is set.
  std::string Displayed() const;
};

// The record of what a person would have seen or been asked, in order.
struct BoxShown {
  ControlId Owner = kNoControl;
  std::string Caption, Text;
  unsigned Flags = 0;
  int Answer = 0;
};
struct Beeped {
  unsigned Type = 0;
};
struct FolderAsked {
  ControlId Owner = kNoControl;
  std::string Title;
  std::optional<std::string> Answer;
};
struct FileAsked {
  ControlId Owner = kNoControl;
  std::string Title;
  bool Save = false;
  std::string Suggested;           // Save
  std::vector<std::string> Answer;  // empty: cancelled
};
struct WindowMinimized {
  ControlId Window = kNoControl;
};
struct WindowCentered {
  ControlId Window = kNoControl;
  int Left = 0, Top = 0;
};
struct WindowDestroyed {
  ControlId Window = kNoControl;
};
using Event = std::variant<BoxShown, Beeped, FolderAsked, FileAsked, WindowMinimized,
                           WindowCentered, WindowDestroyed>;

// A user action for the script. Input reaches only a control that is visible and enabled
// together with its parents; other input is dropped, as the real window would ignore it.
struct UserAction {
  enum class Kind { Type, Click, KeyUp, PressKey, ReleaseKey, ClickLink, CloseWindow, Select, Drop,
                    PostClose };
  Kind What = Kind::Click;
  ControlId Target = kNoControl;
  std::string Text;  // Type: the new text; ClickLink: the address
  int Key = 0;
  HeldModifiers Held;  // PressKey
  std::vector<int> Rows;            // Select
  std::vector<std::string> Paths;   // Drop
};

namespace user {
// Focus the edit and replace its text, like Ctrl+A and typing; raises no key events.
UserAction Type(ControlId edit, std::string text);
// The Click handler; a button, edit or rich-text view also takes the focus, as on a real press.
UserAction Click(ControlId control);
// A keystroke on the control, whose release runs the KeyUp handler; the focus stays.
UserAction KeyUp(ControlId control, int key);
// A keystroke as the keyboard sends it: a key that moves the focus moves it (toolkit/
// navigation.h), any other goes to the focused control, whose KeyUp handler its release runs.
UserAction PressKey(int key, HeldModifiers held = {});
UserAction PressEnter();  // PressKey(key::Return)
// A release without its press on the focused control, as when the key's press closed a
// message box: no key-up.
UserAction ReleaseKey(int key);
UserAction Tab();       // PressKey(key::Tab): focus to the window's next tab stop
UserAction ShiftTab();  // with Shift: to the previous one (toolkit/control_tree.h)
UserAction ClickLink(ControlId richText, std::string url);  // the Link handler; takes the focus
UserAction CloseWindow(ControlId window);                   // the window's close control
UserAction Select(ControlId list, std::vector<int> rows);   // focuses the list, selects rows
UserAction Drop(ControlId window, std::vector<std::string> paths);  // files from Explorer
// A close posted by another program (Task Manager's End task, a logoff). Posted messages reach
// the window also while a box or the folder dialog is open, whose loops take no input.
UserAction PostedClose(ControlId window);
}  // namespace user

class HeadlessToolkit : public Toolkit, public Forms {
 public:
  HeadlessToolkit();
  ~HeadlessToolkit() override;

  // The script.
  void Queue(UserAction action);
  void When(std::function<bool()> condition, UserAction action);
  void AnswerBox(int answer);
  void AnswerFolder(std::optional<std::string> folder);  // nothing: the dialog is cancelled
  void AnswerFiles(std::vector<std::string> files);       // empty: the file dialog is cancelled
  void SetScreenSize(int width, int height);             // 1024 by 768 unless set
  // The clock starts at 0 and moves only when told: by ms now, and by step after each reading.
  void AdvanceClock(std::int64_t ms);
  void SetClockStep(std::int64_t step);
  std::int64_t Clock() const { return clock_; }  // without moving it
  std::size_t PendingSteps() const;

  // What happened.
  const ControlState& State(ControlId id) const;
  ControlId Focused() const;
  const std::vector<Event>& Events() const;
  template <class T>
  std::vector<T> EventsOf() const {
    std::vector<T> found;
    for (const Event& event : Events())
      if (const T* match = std::get_if<T>(&event)) found.push_back(*match);
    return found;
  }
  bool CloseRequested() const;      // the first window created has a close pending or done
  bool Closed() const;               // and RunLoop has destroyed it
  void Repaint(ControlId paintBox);  // runs the Paint handler now, recording its drawing
  const std::string& Clipboard() const { return clipboard_; }

  // Toolkit.
  ControlId Create(const ControlOptions& options, Handlers handlers) override;
  void SetText(ControlId id, const std::string& text) override;
  std::string Text(ControlId id) const override;
  // A path is kept as the program spells it.
  void SetPathText(ControlId id, const std::string& path) override { SetText(id, path); }
  std::string PathText(ControlId id) const override { return Text(id); }
  void SetColor(ControlId id, Color background) override;
  void SetTextColor(ControlId id, Color text) override;
  void SetShadowColor(ControlId id, Color shadow) override;
  void SetGradient(ControlId id, Color top, Color bottom) override;
  void SetBarColor(ControlId id, Color bar) override;
  void SetProgress(ControlId id, int position) override;
  void SetBold(ControlId id, bool bold) override;
  void SetVisible(ControlId id, bool visible) override;
  void SetEnabled(ControlId id, bool enabled) override;
  bool Enabled(ControlId id) const override;
  void SetFocus(ControlId id) override;
  void Invalidate(ControlId id) override;
  void ProcessPaint(ControlId id) override;
  void SetPasswordChar(ControlId id, char mask) override;
  void LoadRichText(ControlId id, const std::string& rtf) override;
  void SetCaret(ControlId id, int position) override;
  std::unique_ptr<Bitmap> LoadBitmap(const std::string& bytes) override;
  void CenterOnScreen(ControlId window) override;
  void ShowMinimizedNoActivate(ControlId window) override;
  void PostClose(ControlId window) override;
  void ProcessMessages() override;
  std::int64_t Milliseconds() override;
  void RunLoop(ControlId window) override;
  int MessageBox(ControlId owner, const std::string& caption, const std::string& text,
                 unsigned flags) override;
  void Beep(unsigned type) override;
  std::optional<std::string> BrowseFolder(ControlId owner, const std::string& title) override;

  // Forms.
  void SetColumns(ControlId list, const std::vector<ListColumn>& columns) override;
  void SetRows(ControlId list, const std::vector<std::vector<std::string>>& rows) override;
  std::vector<int> SelectedRows(ControlId list) const override;
  void SetChecked(ControlId checkBox, bool checked) override;
  bool Checked(ControlId checkBox) const override;
  void AcceptDrops(ControlId window,
                   std::function<void(const std::vector<std::string>&)> onDrop) override;
  std::vector<std::string> OpenFiles(ControlId owner, const std::string& title,
                                     const std::vector<FileType>& types, bool multiple) override;
  std::optional<std::string> SaveFile(ControlId owner, const std::string& title,
                                      const std::vector<FileType>& types,
                                      const std::string& suggested) override;
  void CopyText(ControlId owner, const std::string& text) override;

 private:
  struct Step {
    std::function<bool()> Condition;  // empty: ready at once
    UserAction Action;
  };

  ControlState& At(ControlId id) { return tree_.At(id); }
  const ControlState& At(ControlId id) const { return tree_.At(id); }
  ControlState& WindowAt(ControlId id);
  ControlState& KindAt(ControlId id, ControlKind kind);
  const ControlState& KindAt(ControlId id, ControlKind kind) const;
  std::vector<std::string> NextFiles();
  void Press(ControlState& control);  // a click, or Space on a check box
  void Reach(ControlState& control);  // by its access key: focused, and pressed if a button
  bool ClosePending() const;
  bool RunStep();
  void Dispatch(const UserAction* action);  // nullptr: the posted close
  void EndNesting();                        // and destroys the window whose close is due
  bool PostedStepReady() const;
  void RunModalLoop();                      // a box's or a dialog's
  void Perform(const UserAction& action);
  void CloseNow(ControlId window);          // the close control, or the posted close
  void Destroy(ControlId window);
  void Keystroke(ControlId id, int key);
  void MoveFocus(ControlId to);
  void Tab(bool forward);
  void Activate(ControlId window);  // shown, or back from a message box: hands the focus on
  void PaintPendingIn(ControlId root);  // kNoControl: everywhere
  void Paint(ControlId id);

  ControlTree<ControlState> tree_;
  DeferredClose closes_;
  HeldKeys keys_;
  ControlId focus_ = kNoControl;
  ControlId postedClose_ = kNoControl;
  std::deque<Step> steps_;
  std::deque<int> boxAnswers_;
  std::deque<std::optional<std::string>> folderAnswers_;
  std::deque<std::vector<std::string>> fileAnswers_;
  std::string clipboard_;
  std::vector<Event> events_;
  int screenWidth_ = 1024;
  int screenHeight_ = 768;
  std::int64_t clock_ = 0;
  std::int64_t clockStep_ = 0;
};

}  // namespace tk
