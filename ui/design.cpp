/*
 * Puts a package's colours and translated captions onto controls that already exist. ApplyDesign
 * runs through the record once, settles the language, and ends in ShowIdleCaptions. That function
 * and ShowRunCaptions write to the same two buttons, so whichever ran last decides what they say.
 */
#include "ui/design.h"

#include "ui/texts.h"

namespace sdf {

void ApplyDesign(tk::Toolkit& toolkit, const WindowControls& w, const SdfDesign& d,
                 std::uint8_t& languageIndex) {
  // The window takes the first gradient colour, the same one the panel's gradient is given below.
  toolkit.SetColor(w.MainWindow, d.GradientColor1);
  toolkit.SetColor(w.LinkLabel, d.LinkColor);
  toolkit.SetShadowColor(w.LinkLabel, d.LinkShadowColor);
  toolkit.SetTextColor(w.LinkLabel, d.LinkTextColor);
  toolkit.SetTextColor(w.PasswordLabel, d.PasswordLabelTextColor);
  toolkit.SetColor(w.PasswordEdit, d.PasswordEditColor);
  toolkit.SetTextColor(w.PasswordEdit, d.PasswordEditTextColor);
  toolkit.SetTextColor(w.DestinationLabel, d.TargetLabelTextColor);
  toolkit.SetColor(w.DestinationEdit, d.TargetEditColor);
  toolkit.SetTextColor(w.DestinationEdit, d.TargetEditTextColor);
  toolkit.SetTextColor(w.StatusLabel, d.StatusTextColor);
  toolkit.SetGradient(w.BackPanel, d.GradientColor1, d.GradientColor2);
  toolkit.SetColor(w.RichTextView, d.RichTextColor);
  toolkit.SetBarColor(w.ProgressBar, d.ProgressBarColor);
  toolkit.SetProgress(w.ProgressBar, 0);
  toolkit.SetColor(w.BrowseButton, d.BrowseButtonColor);
  toolkit.SetTextColor(w.BrowseButton, d.BrowseButtonTextColor);
  toolkit.SetColor(w.RevealButton, d.RevealButtonColor);
  toolkit.SetTextColor(w.RevealButton, d.RevealButtonTextColor);
  toolkit.SetColor(w.OkButton, d.OkButtonColor);
  toolkit.SetTextColor(w.OkButton, d.OkButtonTextColor);
  toolkit.SetColor(w.ExitButton, d.ExitButtonColor);
  toolkit.SetTextColor(w.ExitButton, d.ExitButtonTextColor);
  // Must come before the TranslateText calls, which would otherwise use the language the caller
  // had before. With a value other than 0 or 1 the labels and buttons below come out blank.
  languageIndex = d.Language;
  toolkit.SetText(w.PasswordLabel, TranslateText(languageIndex, "Passwort:"));
  // No colon here: "Zielverzeichnis" is a key of the text table, while "Zielverzeichnis:" matches
  // no row and would stay German.
  toolkit.SetText(w.DestinationLabel, TranslateText(languageIndex, "Zielverzeichnis"));
  ShowIdleCaptions(toolkit, w, languageIndex);
}

void ShowIdleCaptions(tk::Toolkit& toolkit, const WindowControls& w, std::uint8_t language) {
  toolkit.SetText(w.OkButton, TranslateText(language, "OK"));
  toolkit.SetText(w.ExitButton, TranslateText(language, "Beenden"));
}

void ShowRunCaptions(tk::Toolkit& toolkit, const WindowControls& w, std::uint8_t language) {
  toolkit.SetText(w.ExitButton, TranslateText(language, "Abbruch"));
  toolkit.SetText(w.OkButton, TranslateText(language, "Turbo"));
}

}  // namespace sdf
