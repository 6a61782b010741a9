#include "net/charsets.h"

#include <gtest/gtest.h>

#include <string>

TEST(Charsets, NamesGiveTheirWindowsCodePages) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"utf-8", 65001},        {"UTF-8", 65001},       {"utf8", 65001},          {" utf-8 ", 65001},
      {"utf-8*de", 65001},     {"utf-7", 65000},       {"utf-16", 1201},         {"UTF-16LE", 1200},
      // Read as Windows-1252, as browsers read them.
      {"iso-8859-1", 1252},    {"ISO_8859-1:1987", 1252}, {"latin1", 1252},      {"us-ascii", 1252},
      {"cp367", 1252},         {"windows-1252", 1252}, {"cp1252", 1252},
      {"iso-8859-2", 28592},   {"ISO8859-2", 28592},   {"iso-8859-15", 28605},
      {"windows-1251", 1251},  {"x-cp1250", 1250},     {"ibm850", 850},          {"cp866", 866},
      {"koi8-r", 20866},       {"koi8-u", 21866},      {"shift_jis", 932},       {"gb2312", 936},
      {"big5", 950},           {"ks_c_5601-1987", 949}, {"euc-kr", 949},
      // Only in the system's MIME database, as an alias.
      {"csISOLatin4", 28594},  {"x-ms-cp932", 932},    {"Extended_UNIX_Code_Packed_Format_for_Japanese", 20932},
      // Nothing Windows has.
      {"", 0},                 {"x-unknown", 0},       {"iso-8859-10", 0},       {"windows-99999", 0},
      {"windows-", 0},         {"cp12x", 0},
  };
  for (const auto& [name, code_page] : cases) EXPECT_EQ(IpMsg::CodePageOfCharset(name), code_page) << name;
}

// Encoded words with real charsets, as the header lists show them: in the program's code
// page, one "?" for each character it lacks, the rest as written.
TEST(Charsets, HeaderTextShowsEncodedWordsInTheirCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"=?utf-8?q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=", "Gr\xFC\xDF" "e aus M\xFCnchen"},
      {"=?utf-8?q?J=C3=BCrgen?= <j@example.test>", "J\xFCrgen <j@example.test>"},
      {"=?UTF-8?B?R3LDvMOfZQ==?=", "Gr\xFC\xDF" "e"},
      {"=?ISO-8859-1?Q?Gr=FC=DFe?= =?iso-8859-1?q?_aus_M=FCnchen?=", "Gr\xFC\xDF" "e aus M\xFCnchen"},
      {"=?windows-1252?q?10_=80?=", "10 \x80"},
      {"=?utf-8?b?4oKs?=", "\x80"},
      {"=?iso-8859-15?q?=A4?=", "\x80"},
      // A character split across two words is converted whole.
      {"=?utf-8?q?M=C3?= =?utf-8?q?=BCnchen?=", "M\xFCnchen"},
      // Characters the code page lacks: one mark each, also for a surrogate pair.
      {"=?iso-8859-2?q?=B3=F3d=BC?=", "?\xF3" "d?"},
      {"=?koi8-r?b?8NLJ18XU?=", "??????"},
      {"=?utf-8?q?=F0=9F=98=80!?=", "?!"},
      {"=?utf-8?q?a=FFb?=", "a?b"},
      {"=?utf-16?b?AGEAYg==?=", "ab"},
      {"=?utf-16?b?//5hAGIA?=", "ab"},
      // Unknown charsets and broken words stand as written.
      {"=?x-unknown?q?a?= Text", "=?x-unknown?q?a?= Text"},
      {"=?utf-8?q?a=ZZ?=", "=?utf-8?q?a=ZZ?="},
      {"Gr\xFC\xDF" "e", "Gr\xFC\xDF" "e"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(IpMsg::DecodeHeaderText(text), shown) << text;
}

// A long text converted in pieces gives what converting it whole gives: no character is
// split where a piece ends, whatever its length in bytes.
TEST(Charsets, PiecesOfALongTextJoinToTheWhole) {
  const std::pair<uint32_t, std::string> texts[] = {
      {65001, "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},  // 1, 2, 3 and 4 bytes
      {65001, "\xFF\xC3\xE2\x82"},                         // broken sequences
      {20866, "\xF0\xD2\xC9\xD7\xC5\xD4"},
      {932, "\x82\xA0\x82\xA2" "a"},
  };
  for (const auto& [code_page, unit] : texts) {
    SCOPED_TRACE(code_page);
    std::string text;
    while (text.size() < 300000) text += unit;
    std::wstring whole, joined;
    ASSERT_TRUE(IpMsg::CodePageToWide(text, code_page, whole));
    int pieces = 0;
    ASSERT_TRUE(IpMsg::CodePageToWidePieces(text, code_page, [&](std::wstring_view piece) {
      joined += piece;
      ++pieces;
    }));
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, code_page == 932 ? 0 : 1);
  }
}
