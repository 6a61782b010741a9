/*
 * Checks the text helpers in IpMsg that take header lines apart and put them together again:
 * splitting lists and parameters, quoting, looking up headers in a string list, folding long ones,
 * naming encodings and generating boundaries. Each test calls the functions directly on literal
 * input and compares whole results, so blanks, tabs and leftover delimiters count. The reading
 * functions fill a caller's string or list, and the writing ones append to a list, which is why
 * the tests clear it between calls.
 */
#include <gtest/gtest.h>

#include <set>

#include "mime_test_util.h"
#include "net/mime_headers.h"

namespace {

using test::Lines;

TEST(MimeHeaders, SplitToList) {
  // Items lose the blanks and tabs around them, and those left empty are dropped: ",," gives an
  // empty list, and the blank item in the fourth row disappears.
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"a,b", {"a", "b"}},
      {"a, b", {"a", "b"}},
      {",,", {}},
      {" a ,\tb\t, ,c", {"a", "b", "c"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TStringList list;
    IpMsg::SplitToList(c.text, ',', list);
    EXPECT_EQ(Lines(list), c.items) << c.text;
  }
}

// A comma separates addresses only outside quotes, parentheses and angle brackets. An escaped
// quote does not end a quoted name, and a quote that is never closed makes the rest of the text
// one address. Empty entries between commas are dropped.
TEST(MimeHeaders, AddressListsSplitOnlyAtCommasBetweenAddresses) {
  struct Case {
    const char* text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"\"M\xFCller, Hans\" <h@x>", {"\"M\xFCller, Hans\" <h@x>"}},
      {"a@x, \"B, C\" <b@y>,\t c@z ", {"a@x", "\"B, C\" <b@y>", "c@z"}},
      {"h@x (Hans, der Erste), k@y", {"h@x (Hans, der Erste)", "k@y"}},
      {"<odd,@route:a@x>, b@y", {"<odd,@route:a@x>", "b@y"}},
      {"\"esc \\\" ,q\" <q@x>, r@y", {"\"esc \\\" ,q\" <q@x>", "r@y"}},
      {"a@x,,b@y,", {"a@x", "b@y"}},
      {"\"unterminated, quote <u@x>", {"\"unterminated, quote <u@x>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(IpMsg::SplitAddressList(c.text), c.addresses) << c.text;
}

TEST(MimeHeaders, ParamValuesLoseTheirQuotes) {
  test::StringListOf params{"text/plain", "NAME=\"a \"quoted\" b\"", "filename=\"C:\\temp\\x.txt\"",
                               "title=\"say \\\"hi\\\"\""};
  std::string value;
  // The parameter name includes the equals sign and is matched without regard to case, so "name="
  // finds "NAME=".
  IpMsg::GetParamValue("name=", params, value);
  EXPECT_EQ(value, "a quoted b");  // every quote goes, inner ones too
  IpMsg::GetParamValue("filename=", params, value);
  EXPECT_EQ(value, "C:\\temp\\x.txt");  // a backslash escapes only "\" and a quote
  IpMsg::GetParamValue("title=", params, value);
  EXPECT_EQ(value, "say \"hi\"");
  // A missing parameter must overwrite the result with an empty string; otherwise the title read
  // just before would still be in it.
  IpMsg::GetParamValue("charset=", params, value);
  EXPECT_EQ(value, "");
}

TEST(MimeHeaders, ParamsSplitOutsideQuotesAndQuoteWhenNeeded) {
  EXPECT_EQ(IpMsg::SplitParams("attachment; filename=\"a;b.txt\"; size=3"),
            (std::vector<std::string>{"attachment", "filename=\"a;b.txt\"", "size=3"}));
  // With false, quotes are added only if the value needs them, as for a blank, a semicolon or a
  // quote; true forces them even for "x".
  EXPECT_EQ(IpMsg::FormatParam("filename=", "plain.txt", false), "filename=plain.txt");
  EXPECT_EQ(IpMsg::FormatParam("filename=", "two words.txt", false), "filename=\"two words.txt\"");
  EXPECT_EQ(IpMsg::FormatParam("filename=", "a;b", false), "filename=\"a;b\"");
  EXPECT_EQ(IpMsg::FormatParam("filename=", "say \"x\"", false), "filename=\"say \\\"x\\\"\"");
  EXPECT_EQ(IpMsg::FormatParam("name=", "x", true), "name=\"x\"");
  for (const char* value : {"two words.txt", "a;b", "say \"x\" \\ y"}) {
    std::string formatted = IpMsg::FormatParam("filename=", value, false);
    // Nine characters are skipped, the length of "filename=". Unquoting what FormatParam wrote
    // must return the original value, backslashes included.
    EXPECT_EQ(IpMsg::UnquoteParamValue(formatted.substr(9)), value);
  }
}

TEST(MimeHeaders, HeaderValuesWithContinuations) {
  // "Reply-To: " stands first on purpose: it contains "To: ", so the lookup must match at the
  // start of a line to find the right header.
  test::StringListOf lines{"Reply-To: r@x", "To: a@x,", "\tb@y, ", " c@z", "Subject: s", "X-One: 1",
                              "x-two: 2", "Received: from a", "\tby b", "Received: from c"};
  std::string value;
  IpMsg::GetHeaderValue("To: ", lines, value);
  // Continuation lines are joined as they are, keeping their leading white space. The two blanks
  // before "c@z" are the trailing one of the second line and the leading one of the third.
  EXPECT_EQ(value, "a@x,\tb@y,  c@z");
  IpMsg::GetHeaderValue("subject: ", lines, value);
  EXPECT_EQ(value, "s");
  IpMsg::GetHeaderValue("Cc: ", lines, value);
  EXPECT_EQ(value, "");
  TStringList list;
  IpMsg::GetHeaderValueList("To: ", lines, list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a@x,", "\tb@y, ", " c@z"}));
  TStringList x;
  // Given only the start of a name, the call returns whole lines, names included. For the full
  // "Received: " below it returns just the values, each joined with its continuation.
  IpMsg::GetHeaderLines("X-", lines, x);
  EXPECT_EQ(Lines(x), (std::vector<std::string>{"X-One: 1", "x-two: 2"}));
  TStringList received;
  IpMsg::GetHeaderLines("Received: ", lines, received);
  EXPECT_EQ(Lines(received), (std::vector<std::string>{"from a\tby b", "from c"}));
}

TEST(MimeHeaders, ListHeadersFoldAt77AndWithFold) {
  TStringList lines;
  // With folding on, each item gets its own line however short it is. The delimiter and a blank
  // stay at the end of the line, and the next one starts with a tab.
  IpMsg::AddListHeader("To: ", lines, std::vector<std::string>{"a@x", "b@y", "c@z"}, true, ',');
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"To: a@x, ", "\tb@y, ", "\tc@z"}));
  lines.Clear();
  // A zero delimiter means that items are separated by a blank alone.
  IpMsg::AddListHeader("References: ", lines, std::vector<std::string>{"<1@x>", "<2@x>"}, false, '\0');
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"References: <1@x> <2@x>"}));
  lines.Clear();
  // Folding is off, but on one line this would take 31 plus 52, that is 83 characters, which is
  // over the limit of 77.
  IpMsg::AddListHeader("Content-Type: ", lines,
                       std::vector<std::string>{"multipart/mixed", "boundary=\"_NextPart_00008F2C-00001234-0ABCDEF0-1A2B\""},
                       false, ';');
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Content-Type: multipart/mixed; ",
                                                    "\tboundary=\"_NextPart_00008F2C-00001234-0ABCDEF0-1A2B\""}));
  lines.Clear();
  IpMsg::AddListHeader("X: ", lines, std::vector<std::string>{}, false, ';');
  EXPECT_EQ(lines.Count(), 0);
}

TEST(MimeHeaders, FoldedHeadersSplitAtTheDelimiter) {
  TStringList lines;
  // The tab at which the value is split stays at the end of the first line, and the continuation
  // begins with a tab of its own. With folding off, as in the next call, the tab is ordinary text.
  IpMsg::AddFoldedHeaders("Received: ", lines, test::StringListOf{"from a by b;\tTue, 1 Jan 2002", "from c"}, true, '\t');
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Received: from a by b;\t", "\tTue, 1 Jan 2002",
                                                    "Received: from c"}));
  lines.Clear();
  IpMsg::AddFoldedHeaders("X: ", lines, test::StringListOf{"a\tb"}, false, '\t');
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{"X: a\tb"}));
  lines.Clear();
  IpMsg::AddHeader("Subject: ", lines, "");
  EXPECT_EQ(lines.Count(), 0);
}

TEST(MimeHeaders, EncodingNames) {
  // The order of the names must follow the values of TIpMimeEncodingMethod from 0 to 6, because
  // the loop casts the index to the enum. The mixed case shows that spelling is compared without
  // regard to it.
  const char* names[] = {"7bit", "8BIT", "Base64", "binary", "binhex", "quoted-printable", "uuencoded"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(IpMsg::StringToEncoding(names[i]), static_cast<TIpMimeEncodingMethod>(i));
  EXPECT_EQ(IpMsg::StringToEncoding("base64 "), emBase64);
  EXPECT_EQ(IpMsg::StringToEncoding("x-uuencode"), emUnknown);
  EXPECT_EQ(IpMsg::EncodingToString(emQuoted), "quoted-printable");
  EXPECT_EQ(IpMsg::EncodingToString(emUnknown), "");
}

TEST(MimeHeaders, BoundariesHaveTheirFormAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string b = IpMsg::GenerateBoundary();
    // The prefix has 10 characters, followed by groups of 8, 8, 8 and 4 joined by three hyphens:
    // 41 in all. The first hyphen is therefore at index 18.
    ASSERT_EQ(b.size(), 10u + 8 + 1 + 8 + 1 + 8 + 1 + 4) << b;
    EXPECT_EQ(b.substr(0, 10), "_NextPart_");
    EXPECT_EQ(b[18], '-');
    EXPECT_EQ(b.find_first_not_of("0123456789ABCDEF-", 10), std::string::npos);
    // The set's insert reports false for a value it already holds, so a repeated boundary fails
    // here.
    EXPECT_TRUE(seen.insert(b).second);
  }
}

}  // namespace
