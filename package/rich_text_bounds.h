// Bounds on a description before it reaches the rich-edit control, which nests groups on its
// own stack and keeps a formatting run per group: two million nested '{' crash it, and ten
// million small groups keep it busy for minutes with gigabytes. A description beyond them is
// left out and the window starts without it, as it does without a damaged one.
//
// The bounds lie far above what a word processor writes for a description with pictures:
// its nesting stays in the tens (nested tables add a few levels each), its groups in the
// hundreds to a few thousand, and a picture's hexadecimal digits are bytes, not groups. At
// the group bound the window still opens in about two seconds under Wine, and with a picture
// of 2 MB (4 MB of digits) in two, with 256 KiB of sentences in two; 4 MB of sentences took
// 17 s, and one word of 8,000 letters two seconds, of 32,000 six, of 256,000 over twenty.
#pragma once

#include <cstddef>
#include <string>

namespace sdf {

constexpr std::size_t MaxRichTextBytes = 16 * 1024 * 1024;
constexpr int MaxRichTextDepth = 100;
constexpr std::size_t MaxRichTextGroups = 16384;
// Text is what the control lays out: pictures and "{\*...}" destinations are not counted. A
// word (text without a blank or a line break) costs the control the square of its length.
constexpr std::size_t MaxRichTextText = 256 * 1024;
constexpr std::size_t MaxRichTextWord = 8192;

// Whether rtf stays within the bounds. Escaped braces ("\{", "\}") and the raw bytes of
// "\binN" are no groups; the bytes of pictures and of "{\*...}" destinations count towards
// MaxRichTextBytes only.
bool WithinRichTextBounds(const std::string& rtf);

}  // namespace sdf
