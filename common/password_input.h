// The password as the tools take it: the text a user would type in the window, given in UTF-8,
// turned into Windows-1252 and decoded with the window's escape rules ("$$", "$hh"), so that
// the same typing opens the package at both ends.
#pragma once

#include <string>

namespace sdf::tools {

// From the first line of passwordFile when given; else from the terminal without echo
// (asked twice when confirm is set, and again after a mismatch, three times in all); else the
// first line of standard input. Returns the decoded bytes. Raises EFailure (Usage) for no
// input, a mismatch, a character Windows-1252
// cannot hold, a broken escape or an empty result.
std::string ReadPassword(const std::string& passwordFile, bool confirm);

// The decoding step alone, for a text already in hand.
std::string DecodeTypedPassword(const std::string& utf8Text);

}  // namespace sdf::tools
