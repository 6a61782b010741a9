// Encoded words of header lines (RFC 2047: "=?charset?B?...?=" and "=?charset?Q?...?="),
// decoded for display. Portable: the character sets are converted by the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace IpMsg {

// Appends to `out` the program's text (Windows-1252) for `bytes` in `charset` and answers
// true; false when the charset is unknown (nothing appended).
using CharsetTextDecoder = std::function<bool(std::string_view charset, std::string_view bytes, std::string& out)>;

// The text with every well-formed encoded word decoded. Blanks between two encoded words
// are dropped, and adjacent words of one charset are converted together (a character
// split across them stays whole). Control characters a word decodes to show as blanks.
// A malformed word, and the words of a charset `decode` does not know, stand as written.
std::string DecodeEncodedWords(std::string_view text, const CharsetTextDecoder& decode);

}  // namespace IpMsg
