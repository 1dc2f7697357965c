// The one window of the program: its controls, their construction and the events they raise.
#pragma once

#include <functional>
#include <string>

#include "toolkit/toolkit.h"

namespace sdf {

// The controls, in the order of their fields in the window object.
struct WindowControls {
  tk::ControlId MainWindow = tk::kNoControl;
  tk::ControlId BackPanel = tk::kNoControl;
  tk::ControlId PictureBox = tk::kNoControl;
  tk::ControlId PasswordEdit = tk::kNoControl;
  tk::ControlId RichTextView = tk::kNoControl;
  tk::ControlId DestinationEdit = tk::kNoControl;
  tk::ControlId ProgressBar = tk::kNoControl;
  tk::ControlId StatusLabel = tk::kNoControl;
  tk::ControlId BrowseButton = tk::kNoControl;
  tk::ControlId LinkLabel = tk::kNoControl;
  tk::ControlId OkButton = tk::kNoControl;
  tk::ControlId ExitButton = tk::kNoControl;
  tk::ControlId PasswordLabel = tk::kNoControl;
  tk::ControlId DestinationLabel = tk::kNoControl;
  tk::ControlId RevealButton = tk::kNoControl;
};

// What the window's events call; an empty function ignores its event.
struct WindowEvents {
  std::function<void()> OkClick;
  std::function<void(int key)> OkKeyUp;
  std::function<void()> CancelClick;
  std::function<void()> RevealClick;
  std::function<void()> BrowseClick;
  std::function<void()> LinkClick;
  std::function<void(int key)> PasswordKeyUp;
  std::function<void(const std::string& url)> RichTextLinkClick;
  std::function<void(tk::Canvas& canvas)> PaintPicture;
  std::function<void()> ReleasePackage;  // the window's destruction
};

constexpr char kWindowCaption[] = "Belmorex \xA9";
constexpr char kFolderDialogTitle[] = "Bitte Zielverzeichnis ausw\xE4hlen";

// Creates the window and its controls in their creation order (which is also the tab order),
// with the construction layout, texts, colours and flags, binds events, and centres the window.
// linkCaption is the link strip's construction text. The window is not shown yet.
WindowControls BuildWindow(tk::Toolkit& toolkit, const WindowEvents& events,
                           const std::string& linkCaption);

}  // namespace sdf
