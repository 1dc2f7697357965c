// The link shown when a package carries no address or caption of its own. Our own placeholder
// address, reserved so that it can never reach a real site.
#pragma once

#include <string>

namespace sdf {

constexpr char kFallbackLinkUrl[] = "https://sdf.example.invalid/";
constexpr char kFallbackLinkAddress[] = "www.sdf.example.invalid";

// kFallbackLinkAddress between "<<< " and " >>>".
inline std::string FallbackLinkCaption() {
  return std::string("<<< ") + kFallbackLinkAddress + " >>>";
}

}  // namespace sdf
