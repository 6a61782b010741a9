// 8-bit strings in the Windows code page (cp1252) are the program's text type:
// std::string holds the bytes. Positions in the Pos/Copy family are 1-based as the
// program's routines count them; 0 means "not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;

// cp1252 <-> UTF-16 at the Win32 boundary (every byte maps; undefined cp1252 codes
// map to the C1 control of the same value and back).
std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);

std::string IntToStr(int64_t value);
std::string UIntToStr(uint64_t value);
std::string IntToHex(uint64_t value, int digits);  // upper case, at least `digits` digits
// Raises EConvertError "'%s' is not a valid integer value" (leading/trailing blanks
// allowed, "$" hex prefix accepted, out of 32-bit range is not valid).
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
bool TryStrToInt(std::string_view text, int32_t& value);
// Decimal separator "." independent of locale; raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::string_view text);
std::string FloatToStr(double value);

std::string Trim(std::string_view text);       // removes characters <= ' ' at both ends
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string UpperCase(std::string_view text);  // ASCII a-z only
std::string LowerCase(std::string_view text);
std::string AnsiUpperCase(std::string_view text);  // cp1252 letters too (ä -> Ä)
std::string AnsiLowerCase(std::string_view text);
int CompareText(std::string_view a, std::string_view b);  // ASCII case-insensitive, <0/0/>0
int CompareStr(std::string_view a, std::string_view b);   // byte order
bool SameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);  // locale order, case-insensitive

int Pos(std::string_view sub, std::string_view text);                // 1-based, 0 = not found
int PosEx(std::string_view sub, std::string_view text, int offset);  // from offset (1-based)
// Copy(s, index, count): index < 1 is taken as 1; index past the end or count <= 0 gives "".
std::string Copy(std::string_view text, int index, int count);
std::string Copy(std::string_view text, int index);  // to the end
void Delete(std::string& text, int index, int count);
void Insert(std::string_view sub, std::string& text, int index);

std::string QuotedStr(std::string_view text);  // 'it''s'
std::string AnsiDequotedStr(std::string_view text, char quote);
std::string StringOfChar(char c, int count);
enum TReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view text, std::string_view from, std::string_view to, unsigned flags);
bool StartsText(std::string_view prefix, std::string_view text);  // case-insensitive
bool StartsStr(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);
