/*
 * Tests the free string functions: number parsing and formatting, 1-based searching and slicing,
 * case mapping, quoting, replacing, and conversion between cp1252 and UTF-16. Strings are byte
 * strings in cp1252, so the plain functions handle ASCII letters and the Ansi ones the accented
 * letters too. Most cases sit at a limit: the ends of the integer range, positions outside the
 * string, empty arguments, and characters without a counterpart.
 */
#include <gtest/gtest.h>

#include <climits>

#include "framework/exceptions.h"
#include "framework/strings.h"

namespace {

TEST(Strings, IntegerParsingAcceptsBlanksSignsAndHex) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Hex digits give a 32-bit pattern, so $FFFFFFFF is -1 and not an overflow, while $1FFFFFFFF in
  // the bad list needs 33 bits. A minus may stand before the hex mark.
  const Case good[] = {{"42", 42},         {"  -17  ", -17},          {"+8", 8},   {"$FF", 255},
                       {"0x1f", 31},       {"$FFFFFFFF", -1},         {"-$10", -16},
                       {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"007", 7}};
  for (const Case& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  const char* bad[] = {"", "  ", "12a", "1 2", "2147483648", "-2147483649", "$", "$1FFFFFFFF", "--1", "4.0"};
  for (const char* text : bad) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "'" << text << "' accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
    }
    // The same bad texts go through the two variants that do not raise: one returns the default,
    // the other reports false.
    EXPECT_EQ(StrToIntDef(text, -99), -99);
    int32_t v = 5;
    EXPECT_FALSE(TryStrToInt(text, v));
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Strings, NumbersToText) {
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(UIntToStr(UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(IntToHex(0xBEEF, 8), "0000BEEF");
  // The second argument is a minimum width: it pads with zeros but never cuts digits off.
  EXPECT_EQ(IntToHex(0x12345, 2), "12345");
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");  // fifteen significant digits
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(-2.5e-7), "-2.5E-7");
  EXPECT_EQ(FloatToStr(100), "100");
  EXPECT_DOUBLE_EQ(StrToFloat(" 3.25 "), 3.25);
  EXPECT_DOUBLE_EQ(StrToFloat("-1e3"), -1000);
  EXPECT_THROW(StrToFloat("3,25"), EConvertError);
  EXPECT_THROW(StrToFloat(""), EConvertError);
}

// Positions count from 1, which leaves 0 free to mean "not found".
TEST(Strings, PosAndCopyClampOutOfRangePositions) {
  EXPECT_EQ(Pos("lo", "hello"), 4);
  EXPECT_EQ(Pos("x", "hello"), 0);
  EXPECT_EQ(Pos("", "hello"), 0);
  // The start position itself is searched: the second l of "hello" is at 4, so starting at 5 finds
  // nothing.
  EXPECT_EQ(PosEx("l", "hello", 4), 4);
  EXPECT_EQ(PosEx("l", "hello", 5), 0);
  EXPECT_EQ(PosEx("l", "hello", 0), 0);
  EXPECT_EQ(PosEx("l", "hello", 9), 0);

  struct CopyCase {
    int index, count;
    const char* expected;
  };
  // An index below 1 is moved to 1 without shortening the count, so (0, 3) still gives three
  // characters. A count past the end takes what is there.
  const CopyCase copies[] = {{1, 3, "hel"}, {0, 3, "hel"}, {-5, 2, "he"}, {4, 99, "lo"},
                             {5, 1, "o"},   {6, 1, ""},    {2, 0, ""},    {2, -1, ""}};
  for (const CopyCase& c : copies) EXPECT_EQ(Copy("hello", c.index, c.count), c.expected) << c.index << "," << c.count;
  EXPECT_EQ(Copy("hello", 3), "llo");
  EXPECT_EQ(Copy("hello", 0), "hello");
  EXPECT_EQ(Copy("hello", 6), "");

  std::string s = "hello";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "hlo");
  // Delete does not move its index the way Copy does, so 0 removes nothing even with a large
  // count.
  Delete(s, 0, 5);  // index before the start: nothing happens
  Delete(s, 9, 1);
  EXPECT_EQ(s, "hlo");
  Delete(s, 2, 100);
  EXPECT_EQ(s, "h");
  // Insert clamps at both ends: 99 appends, making "hab", and -3 puts the "<" in front.
  Insert("ab", s, 99);
  Insert("<", s, -3);
  EXPECT_EQ(s, "<hab");
}

TEST(Strings, CaseMappingAndComparison) {
  // Trim takes off control characters as well as blanks, here the trailing \x01, and leaves inner
  // spaces alone.
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(UpperCase("abc\xE4\xFF"), "ABC\xE4\xFF");      // ASCII only
  EXPECT_EQ(AnsiUpperCase("abc\xE4\xFF\x9A\xDF"), "ABC\xC4\x9F\x8A\xDF");  // ä ÿ š, ß stays
  EXPECT_EQ(AnsiLowerCase("\xC4\xD6\xDC\xD7"), "\xE4\xF6\xFC\xD7");        // × is no letter
  EXPECT_EQ(LowerCase("ABC\xC4"), "abc\xC4");
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
  EXPECT_GT(CompareStr("b", "A"), 0);
  // CompareStr goes by byte value, and "B" (0x42) lies below "a" (0x61); CompareText would put
  // them the other way round.
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_TRUE(SameText("Message-ID", "message-id"));
  EXPECT_FALSE(SameText("a", "ab"));
  EXPECT_EQ(AnsiCompareText("\xE4pfel", "\xC4PFEL"), 0);
  EXPECT_LT(AnsiCompareText("apfel", "birne"), 0);
  EXPECT_TRUE(StartsText("FROM ", "from a@b"));
  EXPECT_TRUE(StartsStr("M", "M1.OUT"));
  EXPECT_FALSE(StartsStr("m", "M1.OUT"));
  EXPECT_TRUE(EndsText(".out", "M1.OUT"));
  EXPECT_FALSE(EndsText("long.out", "a.out"));
}

TEST(Strings, QuotingAndReplacing) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  // Reading stops at the closing quote and drops the rest. Text that does not begin with the quote
  // comes back unchanged.
  EXPECT_EQ(AnsiDequotedStr("\"a b\" rest", '"'), "a b");
  EXPECT_EQ(AnsiDequotedStr("plain", '"'), "plain");
  EXPECT_EQ(AnsiDequotedStr("\"open", '"'), "open");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
  EXPECT_EQ(StringReplace("a.b.c", ".", "::", 0), "a::b.c");
  EXPECT_EQ(StringReplace("a.b.c", ".", "", rfReplaceAll), "abc");
  EXPECT_EQ(StringReplace("Xx xX", "x", "y", rfReplaceAll | rfIgnoreCase), "yy yy");
  // The first two letters become "a" and the third is copied, giving "aa"; searching the result
  // again would shrink it to "a".
  EXPECT_EQ(StringReplace("aaa", "aa", "a", rfReplaceAll), "aa");  // no rescanning of the result
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
}

TEST(Strings, Cp1252RoundTripsThroughUtf16) {
  std::string all;
  // Byte 0 is left out, so byte b sits at index b - 1, which explains the offsets below.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::wstring wide = ToWide(all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[0x80 - 1], L'\x20AC');  // €
  EXPECT_EQ(wide[0x81 - 1], L'\x0081');  // undefined in cp1252: the C1 control
  EXPECT_EQ(wide[0xE4 - 1], L'\x00E4');
  EXPECT_EQ(FromWide(wide), all);
  EXPECT_EQ(FromWide(L"\x4E2D\xD83D\xDE00!"), "?" "?!");  // no cp1252 form: one "?" each
}

}  // namespace
