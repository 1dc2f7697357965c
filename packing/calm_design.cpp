/*
 * Recolours the record's initial design and returns it; a field not assigned here keeps the value
 * InitialDesign gave it. Fields share the named constants, so changing one can recolour several
 * parts: kBlue serves the link, the progress bar and the OK button.
 */
#include "packing/calm_design.h"

namespace sdf::tools {

namespace {

// Colours are 0x00BBGGRR; these read as RGB #2B5797 and friends.
constexpr std::uint32_t kBlue = 0x97572B;
constexpr std::uint32_t kDarkBlue = 0x5E3A1F;
constexpr std::uint32_t kInk = 0x3A3A3A;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPaleGrey = 0xE8E4E0;
constexpr std::uint32_t kGrey = 0x7A7470;

}  // namespace

SdfDesign CalmDesign() {
  SdfDesign d = InitialDesign();
  // Red is the lowest byte here too: 0xFAF8F6 reads as RGB #F6F8FA.
  d.GradientColor1 = 0xFAF8F6;
  d.GradientColor2 = 0xE6DED6;
  d.LinkColor = kBlue;
  d.LinkShadowColor = kDarkBlue;
  d.LinkTextColor = kWhite;
  d.PasswordLabelTextColor = kInk;
  d.PasswordEditColor = kWhite;
  d.PasswordEditTextColor = 0;
  d.TargetLabelTextColor = kInk;
  d.TargetEditColor = kWhite;
  d.TargetEditTextColor = 0;
  d.StatusTextColor = kInk;
  d.RichTextColor = kWhite;
  d.ProgressBarColor = kBlue;
  d.BrowseButtonColor = kPaleGrey;
  d.BrowseButtonTextColor = kInk;
  d.RevealButtonColor = kPaleGrey;
  d.RevealButtonTextColor = kInk;
  d.OkButtonColor = kBlue;
  d.OkButtonTextColor = kWhite;
  d.ExitButtonColor = kGrey;
  d.ExitButtonTextColor = kWhite;
  return d;
}

}  // namespace sdf::tools
