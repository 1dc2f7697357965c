#include "toolkit/navigation.h"

namespace tk {
namespace {

// Arrow and page keys a control keeps: an edit its caret keys, a rich-text view all of them
// (caret and scrolling), a list all of them (the selection).
bool Keeps(const ControlKind* focused, int keyCode) {
  if (!focused) return true;
  switch (*focused) {
    case ControlKind::Edit: return keyCode == key::Left || keyCode == key::Right;
    case ControlKind::RichText:
    case ControlKind::List: return true;
    default: return false;
  }
}

}  // namespace

FocusMove FocusMoveFor(int keyCode, HeldModifiers held, const ControlKind* focused) {
  switch (keyCode) {
    case key::Tab:
      if (held.Control || held.Alt) return FocusMove::None;
      return held.Shift ? FocusMove::Backward : FocusMove::Forward;
    case key::Left:
    case key::Up:
    case key::PageUp:
      return Keeps(focused, keyCode) ? FocusMove::None : FocusMove::Backward;
    case key::Right:
    case key::Down:
    case key::PageDown:
      return Keeps(focused, keyCode) ? FocusMove::None : FocusMove::Forward;
    default:
      return FocusMove::None;
  }
}

}  // namespace tk
