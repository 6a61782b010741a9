// The tokenizer: entities, tags and attributes, white space, comments, error positions and
// its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/exceptions.h"
#include "html/html_entities.h"
#include "html/html_exception.h"
#include "html/html_tokenizer.h"

namespace {

struct Token {
  std::string name;  // the table name, or the text in quotes
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Every token of `html`, read as body content (white text delivered) unless `head`.
std::vector<Token> Tokens(std::string_view html, bool body = true) {
  TIpHtmlTokenizer tokenizer;
  tokenizer.Start(html);
  tokenizer.InBodyText = body ? 1 : 0;
  std::vector<Token> tokens;
  for (tokenizer.NextToken(); tokenizer.CurToken != htEof; tokenizer.NextToken()) {
    Token token;
    token.name = tokenizer.CurToken == htText ? "\"" + tokenizer.TokenText() + "\""
                                              : std::string(TokenName(tokenizer.CurToken));
    for (size_t i = 0; i < tokenizer.ParmCount(); ++i) {
      token.attributes.emplace_back(tokenizer.ParmName(i), tokenizer.ParmValue(i));
    }
    tokens.push_back(token);
  }
  return tokens;
}

std::string Names(std::string_view html, bool body = true) {
  std::string out;
  for (const Token& token : Tokens(html, body)) out += (out.empty() ? "" : " ") + token.name;
  return out;
}

}  // namespace

TEST(HtmlEntities, ExpandAsTheTableSays) {
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"a &lt; b", "a < b"},
      {"&#65;&#x41;&#X41;", "AAA"},
      {"x&#7;y", "x y"},
      {"tail &amp", "tail &"},
      {"&amp;lt;", "&lt;"},
      {"Tom & Jerry", "Tom & Jerry"},
      {"caf&eacute; &Auml;", "caf\xE9 \xC4"},
      {"&shy;&nbsp;", "\x01\x02"},
      // Beyond Latin-1: the Windows-1252 character, else "?", never a blank.
      {"&#8364; &#8217;&#8220;&#8221; &#8211;&#8212; &#8230;", "\x80 \x92\x93\x94 \x96\x97 \x85"},
      {"&euro;&sbquo;&bdquo;", "\x80\x82\x84"},
      {"&#8594; &rarr; &hearts;", "? ? ?"},
      {"a&#8203;b&zwj;c", "abc"},
      // Names are case-sensitive; an unknown name stays as written.
      {"&AMP; AT&T; &bogus;", "&AMP; AT&T; &bogus;"},
      {"&amp b", "& b"},
      {"&#;", " "},
      // A name longer than any entity's stays text; a number is read whole.
      {"&thetasym; &thetasymx; &&&amp;", "? &thetasymx; &&&"},
      {"&#0000000000000000000000000000000000000065;", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandEntities(c.text), c.expanded) << c.text;
}

TEST(HtmlEntities, EscapeCompactAndNbsp) {
  EXPECT_EQ(EscapeHtmlText("<>&\"\x01\x02x"), "&lt;&gt;&amp;&quot;&shy;&nbsp;x");
  EXPECT_EQ(NbspToSpace("a\x02" "b"), "a b");
  EXPECT_EQ(CompactText("\nab\ncd  \t e"), "ab cd e");
  EXPECT_EQ(CompactText("a\n"), "a");
  EXPECT_EQ(CompactPreText("a  b\r\nc\td\x07"), "a  b\nc d");
  // An empty line of preformatted text stays; CR LF and a lone CR are one line end each.
  EXPECT_EQ(CompactPreText("a\n\nb\r\rc"), "a\n\nb\n\nc");
}

TEST(HtmlTokenizer, SelfClosingTagsPushTheirEndTag) {
  EXPECT_EQ(Names("<P/>"), "P /P");
  EXPECT_EQ(Names("<BR/>"), "BR");
  EXPECT_EQ(Names("<DT/>"), "DT");
  EXPECT_EQ(Names("<b/><foo/>"), "B /B <unknown>");
}

TEST(HtmlTokenizer, AttributesAsWritten) {
  using Attrs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* html;
    Attrs attributes;
  } cases[] = {
      {"<a href=x>", {{"href", "x"}}},
      {"<A HREF=\"x\">", {{"HREF", "x"}}},
      {"<TD NOWRAP>", {{"NOWRAP", "NOWRAP"}}},
      {"<TD NOWRAP >", {{"NOWRAP", "NOWRAP"}}},
      {"<TD NOWRAP WIDTH=5>", {{"NOWRAP", "NOWRAP"}, {"WIDTH", "5"}}},
      {"<A HREF=>", {}},
      {"<A HREF=\"\" name=n>", {{"name", "n"}}},
      {"<a title=\"it's\">", {{"title", "it's"}}},
      {"<a title='say \"hi\"'>", {{"title", "say \"hi\""}}},
      {"<a href = \"x y\" b=1>", {{"href", "x y"}, {"b", "1"}}},
      {"<img alt=\"a > b\" src=c.gif>", {{"alt", "a > b"}, {"src", "c.gif"}}},
      {"<a href=a=b>", {{"href", "a=b"}}},
      {"<a href=\"&amp;x\">", {{"href", "&amp;x"}}},
      // An "=" with no name before it: what follows is a value without a name.
      {"<td =nowrap>", {}},
      {"<td = nowrap width=5>", {{"width", "5"}}},
      {"<td =\"nowrap\" valign=top>", {{"valign", "top"}}},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens = Tokens(c.html);
    ASSERT_EQ(tokens.size(), 1u) << c.html;
    EXPECT_EQ(tokens[0].attributes, c.attributes) << c.html;
  }
  // "<" outside quotes ends a tag and starts the next.
  EXPECT_EQ(Names("<a href=x<b>y"), "A B \"y\"");
}

TEST(HtmlTokenizer, TextRunsAndWhiteSpace) {
  EXPECT_EQ(Names("a < b"), "\"a < b\"");
  EXPECT_EQ(Names("a <3 x<"), "\"a <3 x<\"");
  EXPECT_EQ(Names("<b>x</b>  \n\t y"), "B \"x\" /B \" y\"");
  // The white space after a closing tag is kept ("Hello</B>\nworld").
  EXPECT_EQ(Names("Hello</B>\nworld"), "\"Hello\" /B \" world\"");
  // Outside body content white text between tags is not delivered.
  EXPECT_EQ(Names("<html>\n  <head>\n", false), "HTML HEAD");
}

TEST(HtmlTokenizer, PreKeepsLineBreaks) {
  TIpHtmlTokenizer tokenizer;
  tokenizer.Start("<PRE>\nline 1\n  line 2</PRE>");
  tokenizer.InBodyText = 1;
  tokenizer.NextToken();
  ASSERT_EQ(tokenizer.CurToken, htPRE);
  ++tokenizer.InPre;
  tokenizer.NextToken();
  EXPECT_EQ(tokenizer.TokenText(), "\nline 1\n  line 2");
}

TEST(HtmlTokenizer, CommentsAndDeclarationsAreSkipped) {
  EXPECT_EQ(Names("a<!-- x -->b"), "\"a\" \"b\"");
  EXPECT_EQ(Names("<!DOCTYPE html><p>x"), "P \"x\"");
  EXPECT_EQ(Names("<!>x"), "\"x\"");
  EXPECT_EQ(Names("<!--[if mso]><o:p></o:p><![endif]-->x"), "\"x\"");
  EXPECT_EQ(Names("<![if !supportLists]>x<![endif]>"), "\"x\"");
  // Three dashes close a comment too.
  EXPECT_EQ(Names("<!-- a --->b"), "\"b\"");
  EXPECT_EQ(Names("<!-x-->y"), "\"y\"");
  EXPECT_EQ(Names("<!-- open"), "");
}

TEST(HtmlTokenizer, ErrorTextsCarryLineAndPosition) {
  TIpHtmlTokenizer tokenizer;
  tokenizer.FlagErrors = true;
  tokenizer.Start("\nab<!-x-->");
  try {
    tokenizer.NextToken();
    tokenizer.NextToken();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error \"- expected\" at line 2, position 6");
  }
}

TEST(HtmlTokenizer, PushBackLimits) {
  TIpHtmlTokenizer tokenizer;
  tokenizer.Start("");
  for (int i = 0; i < 8; ++i) tokenizer.PushBackHtmlChar('a');
  EXPECT_THROW(tokenizer.PushBackHtmlChar('a'), EIpHtmlException);
  tokenizer.PushToken(htB);
  try {
    tokenizer.PushToken(htI);
    FAIL();
  } catch (const EIpHtmlException& e) {
    EXPECT_EQ(e.Message(), "Token stack overflow");
  }
}

TEST(HtmlTokenizer, NulDoesNotEndTheDocument) {
  EXPECT_EQ(Names(std::string_view("a\0b<i>c", 7)), "\"a b\" I \"c\"");
}

TEST(HtmlTokenizer, LongRunsAndValuesAreKeptWhole) {
  std::string text(1 << 20, 'x');
  std::string value(100 * 1024, 'v');
  std::string html = text + "<img alt=\"" + value + "\">";
  TIpHtmlTokenizer tokenizer;
  tokenizer.Start(html);
  tokenizer.InBodyText = 1;
  size_t text_length = 0;
  for (tokenizer.NextToken(); tokenizer.CurToken == htText; tokenizer.NextToken()) {
    EXPECT_LE(tokenizer.TokenText().size(), TIpHtmlTokenizer::kMaxTokenText);
    text_length += tokenizer.TokenText().size();
  }
  EXPECT_EQ(text_length, text.size());
  ASSERT_EQ(tokenizer.CurToken, htIMG);
  EXPECT_EQ(tokenizer.FindAttributeValue("ALT"), value);
}
