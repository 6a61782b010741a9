// Attribute values: the parsers over a tag's attributes, colours and frame sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/exceptions.h"
#include "html/html_document.h"
#include "html/html_values.h"

namespace {

// A document whose current tag is `tag`.
class TagValues {
 public:
  // FlagErrors goes in before the first token is read, so it holds while the tag is being read as
  // well as for the value parsers called afterwards.
  explicit TagValues(std::string_view tag, bool flag_errors = false) : tag_(tag) {
    html_.FlagErrors = flag_errors;
    html_.Tokenizer.Start(tag_);
    // One token is enough: the parsers work on the attributes of the current tag, and a further
    // NextToken would move on from it.
    html_.Tokenizer.NextToken();
  }
  // A temporary lives to the end of its full expression, so `TagValues(...)->ParseX(...)` can be
  // read within one EXPECT. A test that keeps a result in a variable names its TagValues first, so
  // that the document stays alive beside it.
  TIpHtml* operator->() { return &html_; }

 private:
  // Declared before html_, so it is built first and destroyed last: the text outlives the document
  // that was started on it, even when the caller passed a temporary string.
  std::string tag_;
  TIpHtml html_;
};

// Returns the message of the Exception that `f` throws, or "" when it returns normally. Exceptions
// of other types pass through and fail the test in gtest.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

TEST(HtmlValues, Integers) {
  // An attribute without "=" gets its own name as its value; ParseInteger reads that as 1, not as
  // the default 0.
  EXPECT_EQ(TagValues("<TABLE BORDER>")->ParseInteger("BORDER", 0), 1);
  EXPECT_EQ(TagValues("<TABLE BORDER=x>")->ParseInteger("BORDER", 0), 0);
  EXPECT_EQ(TagValues("<TABLE BORDER=\" 7\">")->ParseInteger("BORDER", 0), 7);
  EXPECT_EQ(TagValues("<TABLE>")->ParseInteger("BORDER", 5), 5);
  // The number fits 32 bits but lies above the pixel bound, so it is cut to the bound instead of
  // being refused.
  EXPECT_EQ(TagValues("<TABLE BORDER=2000000000>")->ParsePixelCount("BORDER", 0), kMaxHtmlPixels);
  // The position is that of the closing ">", the 16th character, not of the bad value: the whole
  // tag has been read before its attributes are parsed.
  EXPECT_EQ(ErrorOf([] { TagValues("<TABLE BORDER=x>", true)->ParseInteger("BORDER", 0); }),
            "Error \"Invalid integer constant\" at line 1, position 16");
  EXPECT_TRUE(TagValues("<INPUT CHECKED>")->ParseBoolean("checked"));
  EXPECT_FALSE(TagValues("<INPUT>")->ParseBoolean("checked"));
}

TEST(HtmlValues, LengthsAndPixels) {
  struct Case {
    const char* tag;
    // The text parsed when the tag has no WIDTH: "100%" for the HR gives 100 percent, "" gives an
    // undefined length. A bad value does not fall back to it, and "12px" does not yield a partial
    // 12.
    const char* fallback;
    TIpHtmlLengthType type;
    int32_t value;
  } cases[] = {
      {"<TD WIDTH=50%>", "", TIpHtmlLengthType::hlPercent, 50},
      {"<TD WIDTH=120>", "", TIpHtmlLengthType::hlAbsolute, 120},
      {"<TD WIDTH=-5>", "", TIpHtmlLengthType::hlUndefined, 0},
      {"<TD WIDTH=12px>", "", TIpHtmlLengthType::hlUndefined, 0},
      {"<HR>", "100%", TIpHtmlLengthType::hlPercent, 100},
      {"<TD>", "", TIpHtmlLengthType::hlUndefined, 0},
  };
  for (const Case& c : cases) {
    TagValues values(c.tag);
    auto length = values->ParseLength("WIDTH", c.fallback);
    EXPECT_EQ(length->LengthType(), c.type) << c.tag;
    EXPECT_EQ(length->LengthValue(), c.value) << c.tag;
  }
  EXPECT_EQ(ErrorOf([] { TagValues("<TD WIDTH=-5>", true)->ParseLength("WIDTH", ""); }),
            "Error \"Invalid integer constant\" at line 1, position 13");
  // An absent HEIGHT without default is 0, without error even with FlagErrors.
  EXPECT_EQ(TagValues("<IMG>", true)->ParsePixels("HEIGHT", "")->Value(), 0);
  EXPECT_EQ(TagValues("<IMG HEIGHT=33>")->ParsePixels("HEIGHT", "")->Value(), 33);
  TagValues column("<COL WIDTH=3*>");
  auto multi = column->ParseMultiLength("WIDTH", "");
  EXPECT_EQ(multi->LengthType, TIpHtmlMultiLengthType::hmlRelative);
  EXPECT_EQ(multi->LengthValue, 3);
}

TEST(HtmlValues, Colours) {
  struct Case {
    const char* text;
    // Red sits in the lowest byte, so "#00ff7f" becomes 0x7FFF00. -1 stands for no colour: an
    // empty text, an unknown name or the three-digit form.
    TColor color;
  } cases[] = {
      {"red", 0x0000FF},     {"#FF0000", 0x0000FF}, {"#GG0000", 0x0000FF}, {"ff8000", 0x0080FF},
      {"#FFF", -1},          {"", -1},              {"Navy", 0x800000},    {"nonsense", -1},
      {"#00ff7f", 0x7FFF00}, {"AQUA", 0xFFFF00},
  };
  // One document serves the whole table, since the colour text comes as an argument and not from
  // the tag.
  TagValues values("<BODY>");
  for (const Case& c : cases) EXPECT_EQ(values->ParseColorValue(c.text), c.color) << c.text;
  EXPECT_EQ(ErrorOf([] { TagValues("<BODY>", true)->ParseColorValue("#FFF"); }),
            "Error \"Invalid color constant:#FFF\" at line 1, position 6");
}

TEST(HtmlValues, RelativeSizes) {
  struct Case {
    const char* tag;
    // The sign decides the type: "+2" and "-1" are relative, a bare "3" is absolute. A "+" without
    // digits ends as absolute 0.
    TIpHtmlRelSizeType type;
    int32_t value;
  } cases[] = {
      {"<FONT SIZE=+2>", TIpHtmlRelSizeType::hrsRelative, 2},
      {"<FONT SIZE=-1>", TIpHtmlRelSizeType::hrsRelative, -1},
      {"<FONT SIZE=3>", TIpHtmlRelSizeType::hrsAbsolute, 3},
      {"<FONT SIZE=+>", TIpHtmlRelSizeType::hrsAbsolute, 0},
      {"<FONT>", TIpHtmlRelSizeType::hrsUnspecified, 0},
  };
  for (const Case& c : cases) {
    TagValues values(c.tag);
    auto size = values->ParseRelSize();
    EXPECT_EQ(size->SizeType(), c.type) << c.tag;
    EXPECT_EQ(size->Value(), c.value) << c.tag;
  }
  EXPECT_NE(ErrorOf([] { TagValues("<FONT SIZE=+>", true)->ParseRelSize(); }), "");
}

TEST(HtmlValues, Keywords) {
  // The letter's case matters for OL, where "a" and "A" are different styles, while the UL types
  // below ignore it. The argument differs from the expected style, so a parser that merely
  // returned its default would fail.
  EXPECT_EQ(TagValues("<OL TYPE=a>")->ParseOLStyle(TIpHtmlOLStyle::olArabic), TIpHtmlOLStyle::olLowerAlpha);
  EXPECT_EQ(TagValues("<OL TYPE=A>")->ParseOLStyle(TIpHtmlOLStyle::olArabic), TIpHtmlOLStyle::olUpperAlpha);
  EXPECT_EQ(TagValues("<OL TYPE=I>")->ParseOLStyle(TIpHtmlOLStyle::olArabic), TIpHtmlOLStyle::olUpperRoman);
  EXPECT_EQ(TagValues("<UL TYPE=disc>")->ParseULType(TIpHtmlULType::ulSquare), TIpHtmlULType::ulDisc);
  EXPECT_EQ(TagValues("<UL TYPE=SqUaRe>")->ParseULType(TIpHtmlULType::ulDisc), TIpHtmlULType::ulSquare);
  EXPECT_EQ(TagValues("<UL TYPE=star>")->ParseULType(TIpHtmlULType::ulCircle), TIpHtmlULType::ulCircle);
  EXPECT_EQ(TagValues("<P ALIGN=middle>")->ParseAlignment(), TIpHtmlAlign::haCenter);
  // A bad value and an absent one differ: "bogus" gives left, no ALIGN gives haDefault. For cells
  // a bad value gives centre, and an absent one the caller's argument.
  EXPECT_EQ(TagValues("<P ALIGN=bogus>")->ParseAlignment(), TIpHtmlAlign::haLeft);
  EXPECT_EQ(TagValues("<P>")->ParseAlignment(), TIpHtmlAlign::haDefault);
  EXPECT_EQ(TagValues("<TD>")->ParseCellAlign(TIpHtmlAlign::haLeft), TIpHtmlAlign::haLeft);
  EXPECT_EQ(TagValues("<TD ALIGN=x>")->ParseCellAlign(TIpHtmlAlign::haLeft), TIpHtmlAlign::haCenter);
  EXPECT_EQ(TagValues("<TD>")->ParseVAlign3(), TIpHtmlVAlign3::hva3Default);
  EXPECT_EQ(TagValues("<TR>")->ParseVAlign(), TIpHtmlVAlign::hvaMiddle);
  EXPECT_EQ(TagValues("<IMG ALIGN=absCenter>")->ParseImageAlign("BOTTOM"), TIpHtmlImageAlign::hiaMiddle);
  EXPECT_EQ(TagValues("<HR>")->ParseImageAlign("CENTER"), TIpHtmlImageAlign::hiaCenter);
  EXPECT_EQ(TagValues("<BR CLEAR=all>")->ParseBrClear(), TIpHtmlBreakClear::hbcAll);
  EXPECT_EQ(TagValues("<AREA SHAPE=polygon>")->ParseShape(), TIpHtmlMapShape::hmsPoly);
  EXPECT_EQ(TagValues("<TABLE FRAME=vsides>")->ParseFrameProp(TIpHtmlFrameProp::hfBox), TIpHtmlFrameProp::hfvSides);
  EXPECT_EQ(TagValues("<TABLE RULES=cols>")->ParseRules(TIpHtmlRules::hrAll), TIpHtmlRules::hrCols);
  struct Message {
    const char* tag;
    std::function<void(TagValues&)> parse;
    const char* message;
  } messages[] = {
      {"<P ALIGN=x>", [](TagValues& v) { v->ParseAlignment(); }, "Invalid alignment specified"},
      {"<HTML DIR=x>", [](TagValues& v) { v->ParseDir(); }, "Invalid dir value specified"},
      {"<UL TYPE=x>", [](TagValues& v) { v->ParseULType(TIpHtmlULType::ulDisc); }, "Invalid type specified"},
      {"<PARAM VALUETYPE=x>", [](TagValues& v) { v->ParseValueType(); }, "Invalid value type specified"},
      {"<AREA SHAPE=x>", [](TagValues& v) { v->ParseShape(); }, "Invalid shape specified"},
      {"<FORM METHOD=x>", [](TagValues& v) { v->ParseMethod(); }, "Invalid method specified"},
      {"<TABLE FRAME=x>", [](TagValues& v) { v->ParseFrameProp(TIpHtmlFrameProp::hfVoid); }, "Invalid frame specified"},
      {"<TABLE RULES=x>", [](TagValues& v) { v->ParseRules(TIpHtmlRules::hrNone); }, "Invalid rule specified"},
      {"<FRAME SCROLLING=x>", [](TagValues& v) { v->ParseScrolling(); }, "Invalid scrolling specified"},
  };
  for (const Message& m : messages) {
    std::string error = ErrorOf([&] {
      // Built inside the lambda, so an error raised while reading the tag would be caught too.
      TagValues values(m.tag, true);
      m.parse(values);
    });
    // Cutting at " at line" leaves the position out of the comparison. Without an error the string
    // is empty and the comparison fails.
    EXPECT_EQ(error.substr(0, error.find(" at line")), std::string("Error \"") + m.message + "\"") << m.tag;
  }
}

TEST(HtmlValues, MultiLengthSplit) {
  struct Case {
    const char* list;
    int32_t avail;
    // Percentages and fixed sizes come off first and weighted stars share the rest: "1*,2*" of 99
    // gives 33 and 66. Among bare stars the first takes everything, and sizes beyond the space are
    // cut, so "500,500" in 300 leaves 0 for the second.
    std::vector<int32_t> sizes;
  } cases[] = {
      {"2*,2*", 100, {50, 50}},
      {"*,*", 100, {100, 0}},
      {"25%,*", 200, {50, 150}},
      {"100,*", 300, {100, 200}},
      {"1*,2*", 99, {33, 66}},
      {"1000000%", 100, {100}},
      {"500,500", 300, {300, 0}},
  };
  for (const Case& c : cases) {
    std::string tag = std::string("<FRAMESET COLS=\"") + c.list + "\">";
    TagValues values(tag);
    auto list = values->ParseMultiLengthList("COLS", "100%");
    EXPECT_EQ(CalcMultiLength(*list, c.avail), c.sizes) << c.list;
  }
  TIpHtmlMultiLengthList empty;
  // An empty list still yields one size, the whole space.
  EXPECT_EQ(CalcMultiLength(empty, 77), std::vector<int32_t>{77});
}

TEST(HtmlValues, ScaledSharesRoundHalfToEvenWithoutOverflow) {
  struct Case {
    // The expected value is a * b / den, with ties going to the even neighbour and results beyond
    // 64 bits held at the nearest limit.
    int64_t a, b, den, expected;
  };
  const Case cases[] = {
      {3, 5, 2, 8},  // 7.5 to the even 8
      {5, 5, 2, 12},  // 12.5 to the even 12
      {-3, 5, 2, -8},
      {INT32_MIN, 4294998882, 3, -3074479955757760512},  // beyond 64 bits before the division
      {INT64_MAX, INT64_MAX, 1, INT64_MAX},
      {INT64_MIN, INT64_MAX, 1, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivRoundHalfEven(c.a, c.b, c.den), c.expected) << c.a << " * " << c.b << " / " << c.den;
    // RoundHalfEven needs the product in 64 bits, so the rows with INT32_MIN, INT64_MAX and
    // INT64_MIN stay out; the three small ones must agree in both functions.
    if (c.a > INT32_MIN && c.b < (int64_t{1} << 31)) {
      EXPECT_EQ(MulDivRoundHalfEven(c.a, c.b, c.den), RoundHalfEven(c.a * c.b, c.den));
    }
  }
}
