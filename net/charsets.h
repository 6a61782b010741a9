// Mail text in the character set it declares, for display: charset names to Windows code
// pages, bytes to UTF-16, header lines with their encoded words decoded. The program's own
// text is Windows-1252; text in it needs no conversion.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace IpMsg {

constexpr uint32_t kProgramCodePage = 1252;

// The code page for a charset name (any case; an RFC 2231 "*language" is ignored): the
// common names and their aliases, then what the system's MIME database knows; 0 when
// Windows cannot convert it. ISO-8859-1 and US-ASCII are read as Windows-1252, as
// browsers read them.
uint32_t CodePageOfCharset(std::string_view name);

// The bytes in the code page as UTF-16 into `wide`; a byte sequence the code page has no
// character for gives U+FFFD. False for a code page Windows cannot convert.
bool CodePageToWide(std::string_view bytes, uint32_t code_page, std::wstring& wide);
// The same for a long text in pieces of some ten thousand characters, each handed to
// `take` in order (a character is never split); no UTF-16 copy of the whole is made.
bool CodePageToWidePieces(std::string_view bytes, uint32_t code_page,
                          const std::function<void(std::wstring_view piece)>& take);

// A header line's text as shown: encoded words decoded (see DecodeEncodedWords), each
// character Windows-1252 lacks shown as one "?".
std::string DecodeHeaderText(std::string_view text);

}  // namespace IpMsg
