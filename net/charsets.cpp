/*
 * Maps the charset labels found in mail to Windows code pages and turns text in those code pages
 * into UTF-16. CodePageOfCharset normalises a label, then alternates between the built-in rules
 * and the system registry until it has a number or runs out of aliases; 0 means the text cannot be
 * converted. CodePageToWide takes that number and converts a whole text, and CodePageToWidePieces
 * calls it block by block for long input. DecodeHeaderText joins both halves in a callback run on
 * encoded words. No state is kept between calls.
 */
#include "net/charsets.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "framework/exceptions.h"
#include "framework/registry.h"
#include "framework/strings.h"
#include "net/encoded_words.h"

namespace IpMsg {

namespace {

// The two UTF-16 numbers never reach MultiByteToWideChar: CodePageToWide branches on them first,
// and Convertible passes them on without asking IsValidCodePage.
constexpr uint32_t kUtf16LE = 1200, kUtf16BE = 1201, kUtf7 = 65000, kUtf8 = 65001;

// One row of the name table. Keys are compared exactly, so a name must be written in lower case or
// it will not match. The table is searched before the number rule, so a row overrides it: "cp367"
// gives 1252 here, not 367, and "windows-31j" gives 932 although its "j" would fail as a number.
struct CharsetName {
  const char* name;
  uint32_t code_page;
};

// Names (lower case) that are neither "iso-8859-<n>" nor "windows-<n>", "cp<n>", "ibm<n>"
// or "x-cp<n>".
constexpr CharsetName kNames[] = {
    {"utf-8", kUtf8}, {"utf8", kUtf8}, {"unicode-1-1-utf-8", kUtf8}, {"x-unicode20utf8", kUtf8},
    {"utf-7", kUtf7}, {"unicode-1-1-utf-7", kUtf7}, {"x-unicode-2-0-utf-7", kUtf7}, {"csunicode11utf7", kUtf7},
    {"utf-16", kUtf16BE}, {"utf-16be", kUtf16BE}, {"unicodefffe", kUtf16BE}, {"utf-16le", kUtf16LE},
    {"unicode", kUtf16LE},
    {"us-ascii", 1252}, {"ascii", 1252}, {"us", 1252}, {"ansi_x3.4-1968", 1252}, {"ansi_x3.4-1986", 1252},
    {"iso-ir-6", 1252}, {"iso646-us", 1252}, {"iso_646.irv:1991", 1252}, {"ibm367", 1252}, {"cp367", 1252},
    {"csascii", 1252}, {"latin1", 1252}, {"l1", 1252}, {"iso-ir-100", 1252}, {"ibm819", 1252}, {"cp819", 1252},
    {"csisolatin1", 1252}, {"x-ansi", 1252}, {"ms-ansi", 1252},
    {"latin2", 28592}, {"l2", 28592}, {"csisolatin2", 28592}, {"latin3", 28593}, {"l3", 28593},
    {"latin4", 28594}, {"l4", 28594}, {"cyrillic", 28595}, {"csisolatincyrillic", 28595}, {"arabic", 28596},
    {"csisolatinarabic", 28596}, {"asmo-708", 708}, {"greek", 28597}, {"greek8", 28597}, {"elot_928", 28597},
    {"ecma-118", 28597}, {"csisolatingreek", 28597}, {"hebrew", 28598}, {"visual", 28598},
    {"csisolatinhebrew", 28598}, {"logical", 38598}, {"latin5", 28599}, {"l5", 28599}, {"latin9", 28605},
    {"l9", 28605}, {"csisolatin9", 28605},
    {"koi8-r", 20866}, {"koi8", 20866}, {"koi", 20866}, {"cskoi8r", 20866}, {"koi8-u", 21866}, {"koi8-ru", 21866},
    {"tis-620", 874}, {"dos-874", 874}, {"dos-720", 720}, {"dos-862", 862},
    {"shift_jis", 932}, {"shift-jis", 932}, {"sjis", 932}, {"x-sjis", 932}, {"ms_kanji", 932}, {"csshiftjis", 932},
    {"windows-31j", 932}, {"euc-jp", 20932}, {"x-euc-jp", 20932}, {"cseucpkdfmtjapanese", 20932},
    {"iso-2022-jp", 50220}, {"csiso2022jp", 50220}, {"iso-2022-kr", 50225}, {"csiso2022kr", 50225},
    {"gb2312", 936}, {"csgb2312", 936}, {"gbk", 936}, {"x-gbk", 936}, {"euc-cn", 936}, {"x-euc-cn", 936},
    {"gb_2312-80", 936}, {"chinese", 936}, {"iso-ir-58", 936}, {"csiso58gb231280", 936}, {"ms936", 936},
    {"gb18030", 54936}, {"hz-gb-2312", 52936},
    {"big5", 950}, {"big5-hkscs", 950}, {"cn-big5", 950}, {"x-x-big5", 950}, {"csbig5", 950},
    {"euc-kr", 949}, {"cseuckr", 949}, {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949}, {"ks_c_5601", 949},
    {"ksc_5601", 949}, {"ksc5601", 949}, {"korean", 949}, {"iso-ir-149", 949}, {"csksc56011987", 949},
    {"uhc", 949},
    {"macintosh", 10000}, {"mac", 10000}, {"csmacintosh", 10000}, {"x-mac-roman", 10000},
    {"x-mac-cyrillic", 10007}, {"x-mac-ce", 10029}, {"x-mac-greek", 10006}, {"x-mac-turkish", 10081},
    {"x-mac-icelandic", 10079},
};

// "iso-8859-<n>" with "-", "_" or nothing between the parts, a ":<year>" after them, and
// the Hebrew "-i" (logical order) form.
uint32_t Iso8859CodePage(std::string_view name) {
  // Drops at most one such character from the local view, so "iso8859-1", "iso-8859-1" and
  // "iso_8859-1" all arrive at "1".
  auto skip = [&name](char c) {
    if (!name.empty() && name.front() == c) name.remove_prefix(1);
  };
  if (name.substr(0, 3) != "iso") return 0;
  name.remove_prefix(3);
  skip('-');
  skip('_');
  if (name.substr(0, 4) != "8859") return 0;
  name.remove_prefix(4);
  skip('-');
  skip('_');
  // Without a colon, find gives npos and substr keeps the whole rest; "1:1987" becomes "1".
  name = name.substr(0, name.find(':'));
  // Must come before the suffix is cut off: logical Hebrew has a code page of its own, while "8-e"
  // shrinks to "8" and ends at 28598.
  if (name == "8-i") return 38598;
  if (name == "6-i" || name == "6-e" || name == "8-e") name = name.substr(0, 1);
  if (name == "1") return 1252;
  // The digit is added to 28590, so "2" gives 28592 and "9" gives 28599. Part 1 was already
  // answered with 1252 above.
  if (name.size() == 1 && name[0] >= '2' && name[0] <= '9') return 28590 + static_cast<uint32_t>(name[0] - '0');
  if (name == "11") return 874;
  if (name == "13") return 28603;
  if (name == "15") return 28605;
  // Zero is not final here: KnownCodePage goes on to the table and the number rule, and its caller
  // then asks the registry.
  return 0;
}

// "windows-<n>", "cp<n>", "ibm<n>", "x-cp<n>", "cp-<n>" and "ibm-<n>": the number.
uint32_t NumberedCodePage(std::string_view name) {
  // The first matching prefix decides, so each longer form stands before its shorter one. With
  // "cp" ahead of "cp-", the name "cp-1252" would leave "-1252" as its digits and be refused.
  for (std::string_view prefix : {"windows-", "x-cp", "cp-", "cp", "ibm-", "ibm"}) {
    if (name.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = name.substr(prefix.size());
    // Five digits keep the result at 99999 or less, so the multiplication below cannot overflow.
    if (digits.empty() || digits.size() > 5) return 0;
    uint32_t number = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    return number;
  }
  return 0;
}

// UTF-16 by hand (Windows converts it with no code page); a byte-order mark decides the
// order and is dropped.
std::wstring Utf16ToWide(std::string_view bytes, bool big_endian) {
  // Plain char may be signed, and then 0xFE would read as a negative number, fail the mark
  // comparison and spoil the shifts.
  auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  size_t at = 0;
  if (bytes.size() >= 2 && ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE))) {
    big_endian = byte(0) == 0xFE;
    at = 2;
  }
  std::wstring wide;
  wide.reserve(bytes.size() / 2 + 1);
  // Takes whole pairs only; an odd last byte becomes one U+FFFD after the loop. FF FE 41 00 42
  // starts at 2 in little-endian order, gives "A" from 41 00, and the lone 42 gives U+FFFD.
  for (; at + 1 < bytes.size(); at += 2) {
    unsigned unit = big_endian ? (byte(at) << 8) | byte(at + 1) : (byte(at + 1) << 8) | byte(at);
    wide.push_back(static_cast<wchar_t>(unit));
  }
  if (at < bytes.size()) wide.push_back(L'\xFFFD');
  return wide;
}

// Expects a trimmed, lower-case key. The result is still raw: Convertible has to see it before it
// is used for a conversion.
uint32_t KnownCodePage(std::string_view key) {
  uint32_t code_page = Iso8859CodePage(key);
  if (code_page != 0) return code_page;
  for (const CharsetName& entry : kNames) {
    if (key == entry.name) return entry.code_page;
  }
  return NumberedCodePage(key);
}

// What the system's MIME database says of a name: a code page, or the name it is an alias
// of (lower case); neither when it does not know the name.
struct RegisteredCharset {
  uint32_t code_page = 0;
  std::string alias;
};

// A backslash separates registry key levels, so a name holding one would open a nested key instead
// of a charset entry; it counts as unknown. An InternetEncoding value wins over an alias, so at
// most one of the two fields is filled.
RegisteredCharset LookUpRegistered(const std::string& key) {
  RegisteredCharset found;
  if (key.find('\\') != std::string::npos) return found;
  TRegistry registry(HKEY_CLASSES_ROOT);
  try {
    if (!registry.OpenKeyReadOnly("\\MIME\\Database\\Charset\\" + key)) return found;
    if (registry.ValueExists("InternetEncoding")) {
      found.code_page = static_cast<uint32_t>(registry.ReadInteger("InternetEncoding"));
    } else if (registry.ValueExists("AliasForCharset")) {
      found.alias = LowerCase(Trim(registry.ReadString("AliasForCharset")));
    }
  } catch (const ERegistryException&) {
    // A value of another type: the name counts as unknown.
  }
  return found;
}

// The last step for every number found. It folds the Latin-1 and ASCII code pages into 1252, so
// callers need to compare with kProgramCodePage alone to see that no conversion is needed. Zero,
// or a code page not valid on this system, comes back as 0.
uint32_t Convertible(uint32_t code_page) {
  if (code_page == 367 || code_page == 819 || code_page == 28591 || code_page == 20127) return kProgramCodePage;
  if (code_page == kUtf16LE || code_page == kUtf16BE || code_page == kProgramCodePage) return code_page;
  return code_page != 0 && ::IsValidCodePage(code_page) ? code_page : 0;
}

}  // namespace

// The name is cut at "*" before trimming and lower-casing, so " UTF-8*en" is looked up as "utf-8"
// and gives 65001.
uint32_t CodePageOfCharset(std::string_view name) {
  // The longest registered names have some 45 characters.
  constexpr size_t kMaxNameLength = 100;
  std::string key = LowerCase(Trim(name.substr(0, name.find('*'))));
  if (key.empty() || key.size() > kMaxNameLength) return 0;
  // Names of our own first, then the system's, following its aliases a few steps.
  for (int step = 0; step < 8; ++step) {
    // An alias goes through the built-in names again, so one that leads to "iso-8859-1" still ends
    // at 1252. The limit of eight rounds also ends a circle of aliases, with 0 as the result.
    if (uint32_t code_page = KnownCodePage(key)) return Convertible(code_page);
    RegisteredCharset registered = LookUpRegistered(key);
    if (registered.alias.empty()) return Convertible(registered.code_page);
    key = registered.alias;
  }
  return 0;
}

// Empty input succeeds for any code page, even 0. It has to be answered first, because
// MultiByteToWideChar reports failure for a zero length.
bool CodePageToWide(std::string_view bytes, uint32_t code_page, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  if (code_page == kUtf16LE || code_page == kUtf16BE) {
    wide = Utf16ToWide(bytes, code_page == kUtf16BE);
    return true;
  }
  // The Windows call takes its length as an int, so a larger size would not survive the cast.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(bytes.size());
  // The first call only measures and the second fills the string. With flags 0 a malformed
  // sequence does not make the call fail.
  int wide_length = ::MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (wide_length <= 0) return false;
  wide.resize(static_cast<size_t>(wide_length));
  wide_length = ::MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), wide_length);
  if (wide_length <= 0) return false;
  wide.resize(static_cast<size_t>(wide_length));
  return true;
}

// `take` receives a view of a string that the next piece overwrites, so it must copy what it wants
// to keep. On false, earlier pieces may already have been handed over. Empty input still gives one
// call, with an empty piece.
bool CodePageToWidePieces(std::string_view bytes, uint32_t code_page,
                          const std::function<void(std::wstring_view piece)>& take) {
  constexpr size_t kPieceBytes = 64 * 1024;
  CPINFO info{};
  // Only UTF-8, where a character's start can be recognised, and code pages of one byte per
  // character can be cut. Others, UTF-16 among them, are converted whole whatever their length.
  const bool byte_wise = code_page == kUtf8 || (code_page != kUtf16LE && code_page != kUtf16BE &&
                                                ::GetCPInfo(code_page, &info) && info.MaxCharSize == 1);
  std::wstring wide;
  if (!byte_wise || bytes.size() <= kPieceBytes) {
    if (!CodePageToWide(bytes, code_page, wide)) return false;
    take(wide);
    return true;
  }
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = std::min(bytes.size(), at + kPieceBytes);
    if (code_page == kUtf8 && end < bytes.size()) {
      // Cut before the first byte of the sequence the piece would split.
      size_t lead = end;
      while (lead > at && end - lead < 4 && (static_cast<unsigned char>(bytes[lead]) & 0xC0) == 0x80) --lead;
      // If a three-byte character starts at 65535, the byte at 65536 is a continuation byte; the
      // search steps back once and the piece ends at 65535. When no lead byte turns up within four
      // bytes, the cut stays where it was. Requiring lead > at keeps every piece non-empty, so the
      // loop advances.
      if (lead > at && (static_cast<unsigned char>(bytes[lead]) & 0xC0) != 0x80) end = lead;
    }
    if (!CodePageToWide(bytes.substr(at, end - at), code_page, wide)) return false;
    take(wide);
    at = end;
  }
  return true;
}

// The callback adds to `out` only after a conversion has succeeded, so a false return leaves `out`
// as it was. Bytes already in the program's code page are appended directly, without the detour
// through UTF-16.
std::string DecodeHeaderText(std::string_view text) {
  return DecodeEncodedWords(text, [](std::string_view charset, std::string_view bytes, std::string& out) {
    uint32_t code_page = CodePageOfCharset(charset);
    if (code_page == 0) return false;
    if (code_page == kProgramCodePage) {
      out += bytes;
      return true;
    }
    std::wstring wide;
    if (!CodePageToWide(bytes, code_page, wide)) return false;
    out += FromWide(wide);
    return true;
  });
}

}  // namespace IpMsg
