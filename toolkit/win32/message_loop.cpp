// The message loop, the nested processing of pending messages, and keyboard navigation
// between tab stops, which every dispatch goes through.
#include <utility>

#include "toolkit/navigation.h"
#include "toolkit/win32/backend.h"

namespace tk::win32 {

bool Win32Toolkit::Navigate(const MSG& message) {
  if ((message.message != WM_KEYDOWN && message.message != WM_SYSCHAR) || !message.hwnd)
    return false;
  const Control* window = FromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (!window || window->Options.Kind != ControlKind::Window) return false;
  // Alt with a letter as its character: the key's press went on to the system, which so does
  // not take the Alt's release for a press of Alt alone (the window menu).
  if (message.message == WM_SYSCHAR) return AccessKey(*window, static_cast<int>(message.wParam));

  HWND focus = GetFocus();
  const Control* focused = FromHandle(focus);
  const HeldModifiers held{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                           GetKeyState(VK_MENU) < 0};
  const FocusMove move = FocusMoveFor(static_cast<int>(message.wParam), held,
                                      focused ? &focused->Options.Kind : nullptr);
  if (move == FocusMove::None) return false;
  const ControlId next = controls_.NextTabStop(window->Id, focused ? focused->Id : kNoControl,
                                               move == FocusMove::Forward);
  if (HWND hwnd = Handle(next)) ::SetFocus(hwnd);
  return true;
}

// Alt with a letter: the control of that access key; none lets the system have the key.
bool Win32Toolkit::AccessKey(const Control& window, int key) {
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (key < 'A' || key > 'Z') return false;
  Control* target = Find(controls_.AccessKeyTarget(window.Id, key));
  if (!target) return false;
  ::SetFocus(target->hwnd);
  if (target->Options.Kind == ControlKind::CheckBox) SendMessageA(target->hwnd, BM_CLICK, 0, 0);
  else if (target->Options.Kind == ControlKind::Button) Call(target->On.Click);
  return true;
}

void Win32Toolkit::Dispatch(MSG& message) {
  closes_.Begin();
  if (!Navigate(message)) {
    // No WM_CHAR for Enter: a single-line edit would beep at it. The key-up still comes.
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EndNesting();
  RethrowPending();
}

void Win32Toolkit::EndNesting() {
  if (HWND due = Handle(closes_.End())) DestroyWindow(due);
}

void Win32Toolkit::RethrowPending() {
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

void Win32Toolkit::ProcessMessages() {
  // Nested itself: PeekMessage hands sent messages (a logoff's) to the window procedures.
  closes_.Begin();
  MSG message;
  while (HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0 &&
         PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Not ours to end here: the main loop must see it.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    Dispatch(message);
  }
  EndNesting();
}

std::int64_t Win32Toolkit::Milliseconds() {
  // The performance counter: GetTickCount moves in steps of about 16 ms on Windows.
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return count.QuadPart / (frequency.QuadPart / 1000);
}

void Win32Toolkit::RunLoop(ControlId window) {
  HWND hwnd = Handle(window);
  if (!hwnd) return;
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  MSG message;
  if (closes_.InLoop()) {  // a modal window's, run from a handler of the outer loop's
    const DeferredClose::Nested outer = closes_.EnterNested(window);
    while (GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(message);  // quit: it is gone
    closes_.LeaveNested(outer);
    return;
  }
  if (HWND due = Handle(closes_.EnterLoop())) DestroyWindow(due);  // asked for at start-up
  while (GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(message);
  closes_.LeaveLoop();
  if (HWND left = Handle(window)) DestroyWindow(left);
  RethrowPending();  // from the Destroy handler just run
}

void Win32Toolkit::PostClose(ControlId window) {
  if (HWND hwnd = Handle(window)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

void Win32Toolkit::ProcessPaint(ControlId id) {
  // UpdateWindow with the children spelled out: a window's pending paint includes theirs.
  if (HWND hwnd = Handle(id)) RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace tk::win32
