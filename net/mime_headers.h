// IpMsg header-line helpers: reading values out of raw header lines and building
// header lines from values. Names passed in include the colon and the blank
// ("Content-Type: ") and are matched at the start of a line without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/lists.h"
#include "framework/events.h"

enum TIpMimeEncodingMethod { em7Bit, em8Bit, emBase64, emBinary, emBinHex, emQuoted, emUUEncode, emUnknown };

// (Sender, Progress in percent, var Abort)
using TIpCodingProgressEvent = TEvent<TObject*, uint8_t, bool&>;

namespace IpMsg {

// Splits S at each Delim; every piece trimmed of blanks and control characters is
// added when not empty.
void SplitToList(std::string_view s, char delim, TStringList& list);
// The first entry that begins with Name: the rest with its double quotes removed
// (inside quotes "\\" and "\"" stand for "\" and a quote); empty when none.
void GetParamValue(std::string_view name, const TStringList& list, std::string& value);
// The first line that begins with Name: the rest of the line followed by its
// continuation lines (first character TAB or blank), appended unchanged.
void GetHeaderValue(std::string_view name, const TStringList& lines, std::string& value);
// As GetHeaderValue, the value and each continuation line as separate entries.
void GetHeaderValueList(std::string_view name, const TStringList& lines, TStringList& list);
// Every line that begins with Prefix: "X-" adds whole lines; any other prefix adds the
// value with its continuation lines appended.
void GetHeaderLines(std::string_view prefix, const TStringList& lines, TStringList& list);
// Adds Name + Value when Value is not empty.
void AddHeader(std::string_view name, TStringList& lines, std::string_view value);
// One header from a list of items: lines wrap before 77 characters onto TAB-indented
// continuation lines; items are separated by Sep and a blank (a blank alone when Sep
// is '\0'); with Fold every item after the first gets its own continuation line.
void AddListHeader(std::string_view name, TStringList& lines, const std::vector<std::string>& items,
                   bool fold, char sep);
void AddListHeader(std::string_view name, TStringList& lines, const TStringList& items, bool fold,
                   char sep);
// Per item: with Split the item is cut at Delim and written as Name + first piece,
// the others on TAB-indented continuation lines, every line but the last ending in
// Delim; without Split, Name + item as one line.
void AddFoldedHeaders(std::string_view name, TStringList& lines, const TStringList& items, bool split,
                      char delim);
// "7bit", "8bit", "base64", "binary", "binhex", "quoted-printable", "uuencoded" (any
// case) to the enumeration; anything else emUnknown.
TIpMimeEncodingMethod StringToEncoding(std::string_view s);
// The name StringToEncoding reads; empty for emUnknown.
std::string EncodingToString(TIpMimeEncodingMethod method);
// "_NextPart_" + 8 hex digits of the days since 1899-12-30 + "-" + 8 of the day's
// fraction x 10000 + "-" + 8 of the milliseconds since system start + "-" + 4 random.
// The last group counts on from a random start, so a run never repeats a boundary
// (nested multiparts need distinct ones).
std::string GenerateBoundary();

// Splits an address list at the commas that stand outside quotes, angle brackets and
// parentheses; each address trimmed of blanks and TABs, empty ones skipped.
std::vector<std::string> SplitAddressList(std::string_view s);
// Splits a parameter list at the semicolons that stand outside double quotes; each
// item trimmed of blanks and control characters, empty ones skipped.
std::vector<std::string> SplitParams(std::string_view s);
// The value of "name=value" in the form GetParamValue gives it (quotes removed).
std::string UnquoteParamValue(std::string_view raw);
// Name + value, the value in double quotes (with "\" and quotes escaped) when it holds
// blanks, TABs, control characters, ";" or quotes, or when Always is set.
std::string FormatParam(std::string_view name, std::string_view value, bool always_quote);

// Case-insensitive "begins with" over the length of Name.
bool StartsWithName(std::string_view line, std::string_view name);

}  // namespace IpMsg
