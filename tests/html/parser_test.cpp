// The document parser and the element rules, as tree dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/exceptions.h"
#include "html/html_exception.h"
#include "html/html_node_classes.h"
#include "html/html_tree_dump.h"
#include "tests/html/html_test_support.h"

using html_test::Parse;
using html_test::ParseError;
using html_test::TreeOf;

namespace {

// Feeds short HTML snippets to the parser and compares the node tree it builds, printed with two
// spaces of indent a level, with a literal. The tests of element rules hand pairs of input and
// expected dump to ExpectTrees. Where a dump can't show the point, a test parses the snippet
// itself and walks the live nodes with EnumChildren, or asks ParseError for the message of a
// failed parse. Node pointers taken from a document are used while that document is still in
// scope.
struct TreeCase {
  const char* html;
  const char* tree;
};

// EXPECT_EQ lets the later cases run after a mismatch. The snippet is streamed into the message
// because all cases fail at the same source line.
void ExpectTrees(const std::vector<TreeCase>& cases) {
  for (const TreeCase& c : cases) EXPECT_EQ(TreeOf(c.html), c.tree) << c.html;
}

}  // namespace

TEST(HtmlParser, DocumentLevels) {
  // The HTML node is there even for empty input, while BODY appears once there is something to put
  // in it. Text ahead of an explicit HTML tag is dropped, as "junk" shows. A TITLE outside HEAD
  // makes no node, so its text falls into the body as a text of its own. "lead" opens the body
  // before the BODY tag comes; the tag then adds its attributes to that same node instead of
  // making a second one.
  ExpectTrees({
      {"<B>Hello</B> world", "HTML\n  BODY\n    B\n      \"Hello\"\n    \" world\"\n"},
      {"junk<HTML><BODY>x</BODY></HTML>", "HTML\n  BODY\n    \"x\"\n"},
      // Without HTML tag the text before the first tag is kept, and so is a text alone.
      {"Hello <B>world</B>", "HTML\n  BODY\n    \"Hello \"\n    B\n      \"world\"\n"},
      {"just text", "HTML\n  BODY\n    \"just text\"\n"},
      {"", "HTML\n"},
      {"<HTML><TITLE>x</TITLE>y", "HTML\n  BODY\n    \"x\"\n    \"y\"\n"},
      {"<HTML><HEAD><TITLE> A  &amp; B </TITLE><META NAME=a CONTENT=b></HEAD><BODY BGCOLOR=white>z",
       "HTML\n  HEAD\n    TITLE title=\" A & B \"\n    META name=\"a\" content=\"b\"\n  BODY bgcolor=#FFFFFF\n"
       "    \"z\"\n"},
      {"<HTML>lead<BODY TEXT=red>b", "HTML\n  BODY text=#FF0000\n    \"lead\"\n    \"b\"\n"},
      // A footer after the body's end still shows.
      {"<HTML><BODY>a</BODY></HTML>\n<P>footer", "HTML\n  BODY\n    \"a\"\n    P\n      \"footer\"\n"},
      {"<FRAMESET COLS=\"25%,*\"><FRAME SRC=a.html><FRAME SRC=b.html></FRAMESET>",
       "HTML\n  FRAMESET\n    FRAME src=\"a.html\"\n    FRAME src=\"b.html\"\n"},
  });
}

TEST(HtmlParser, ListsAndDefinitions) {
  // End tags of items are optional: a new LI, DT or DD closes the one before it, and the end of
  // the list closes what is still open inside, so "c" lands in BODY and not in the last P. Text
  // before the first LI stays a direct child of the UL.
  ExpectTrees({
      {"<UL><LI>a<LI>b</UL>", "HTML\n  BODY\n    UL\n      LI\n        \"a\"\n      LI\n        \"b\"\n"},
      {"<UL>x<LI>y", "HTML\n  BODY\n    UL\n      \"x\"\n      LI\n        \"y\"\n"},
      {"<OL START=5><LI VALUE=9>a</LI></OL>", "HTML\n  BODY\n    OL start=5\n      LI value=9\n        \"a\"\n"},
      {"<DL><DT>a<DD>b<DT>c", "HTML\n  BODY\n    DL\n      DT\n        \"a\"\n      DD\n        \"b\"\n      DT\n        \"c\"\n"},
      {"<UL><LI><P>a<P>b</UL>c",
       "HTML\n  BODY\n    UL\n      LI\n        P\n          \"a\"\n        P\n          \"b\"\n    \"c\"\n"},
  });
}

TEST(HtmlParser, ParagraphsHeadingsAndInline) {
  // An end tag also closes the inline elements opened inside it: after "<B><I>x</B>" the "y" is
  // back in BODY. An anchor without content gets a no-break space as its text. CENTER has no node
  // class of its own in the dump but turns into a DIV with align=center. The text of SCRIPT is
  // skipped up to its end tag, so the "<b" in "a<b" opens no element, whereas STYLE keeps its
  // text. An unknown tag vanishes and its content stays.
  ExpectTrees({
      {"<P>a<P>b", "HTML\n  BODY\n    P\n      \"a\"\n    P\n      \"b\"\n"},
      {"<P>a<TABLE></TABLE>", "HTML\n  BODY\n    P\n      \"a\"\n    TABLE\n"},
      {"<H1>Title", "HTML\n  BODY\n    H1\n      \"Title\"\n"},
      {"<H2 ALIGN=center>a</H2>b", "HTML\n  BODY\n    H2 align=center\n      \"a\"\n    \"b\"\n"},
      {"<A NAME=top></A>", "HTML\n  BODY\n    A name=\"top\"\n      \"&nbsp;\"\n"},
      {"<B><I>x</B>y", "HTML\n  BODY\n    B\n      I\n        \"x\"\n    \"y\"\n"},
      {"<CENTER><FONT SIZE=+1 COLOR=red FACE=Arial>x</FONT></CENTER>",
       "HTML\n  BODY\n    DIV align=center\n      FONT face=\"Arial\" size=+1 color=#FF0000\n        \"x\"\n"},
      {"<PRE>\n a\n</PRE>", "HTML\n  BODY\n    PRE\n      \"\\n a\\n\"\n"},
      {"a<BR CLEAR=left>b<HR WIDTH=50% NOSHADE>", "HTML\n  BODY\n    \"a\"\n    BR clear=1\n    \"b\"\n    HR width=50% noshade\n"},
      {"<SCRIPT>if (a<b) x();</SCRIPT>after", "HTML\n  BODY\n    SCRIPT\n    \"after\"\n"},
      {"<STYLE>p {}</STYLE>x", "HTML\n  BODY\n    STYLE\n      \"p {}\"\n    \"x\"\n"},
      {"<SCRIPT>open", "HTML\n  BODY\n    SCRIPT\n"},
      {"<OBJECT>open", "HTML\n  BODY\n    OBJECT\n      \"open\"\n"},
      {"<foo>x</foo>", "HTML\n  BODY\n    \"x\"\n"},
  });
}

TEST(HtmlParser, Tables) {
  // Missing levels are filled in: a TD straight under TABLE still gets a TBODY and a TR around it,
  // so a cell is found at the same depth however sparse the markup is. Line breaks between the
  // table tags leave no text nodes. COLSPAN is cut to 1000, which bounds the columns a single cell
  // can ask for. A TABLE ends an open P and becomes its sibling.
  ExpectTrees({
      {"<TABLE><TR><TD>x</TABLE>", "HTML\n  BODY\n    TABLE\n      TBODY\n        TR\n          TD\n            \"x\"\n"},
      {"<TABLE><TBODY><TD>x", "HTML\n  BODY\n    TABLE\n      TBODY\n        TR\n          TD\n            \"x\"\n"},
      // Cells without a row keep their text.
      {"<TABLE><TD>x</TABLE>", "HTML\n  BODY\n    TABLE\n      TBODY\n        TR\n          TD\n            \"x\"\n"},
      {"<TABLE><TR><TD>a<TH>b</TABLE>",
       "HTML\n  BODY\n    TABLE\n      TBODY\n        TR\n          TD\n            \"a\"\n            \"b\"\n"},
      {"<TABLE BORDER=1 WIDTH=100%>\n<THEAD>\n<TR><TH>h</TH></TR>\n</THEAD>\n<TBODY>\n<TR>\n<TD COLSPAN=2>c</TD>\n</TR>\n"
       "</TBODY>\n</TABLE>",
       "HTML\n  BODY\n    TABLE width=100% border=1\n      THEAD\n        TR\n          TH\n            \"h\"\n      TBODY\n"
       "        TR\n          TD colspan=2\n            \"c\"\n"},
      // Attributes few cells give.
      {"<TABLE><TR><TD NOWRAP BGCOLOR=#102030 WIDTH=40>a<TD BGCOLOR=red WIDTH=50%>b<TD>c</TABLE>",
       "HTML\n  BODY\n    TABLE\n      TBODY\n        TR\n          TD nowrap width=40 bgcolor=#102030\n            \"a\"\n"
       "          TD width=50% bgcolor=#FF0000\n            \"b\"\n          TD\n            \"c\"\n"},
      {"<TABLE><CAPTION>cap<TR><TD>x</TABLE>y",
       "HTML\n  BODY\n    TABLE\n      CAPTION\n        \"cap\"\n      TBODY\n        TR\n          TD\n            \"x\"\n"
       "    \"y\"\n"},
      {"<TABLE><TR><TD ROWSPAN=0 COLSPAN=100000>x</TABLE>",
       "HTML\n  BODY\n    TABLE\n      TBODY\n        TR\n          TD colspan=1000\n            \"x\"\n"},
      {"<P>a<TABLE><TR><TD>b</TD></TR></TABLE>c",
       "HTML\n  BODY\n    P\n      \"a\"\n    TABLE\n      TBODY\n        TR\n          TD\n            \"b\"\n    \"c\"\n"},
  });
}

TEST(HtmlParser, FormsAndMaps) {
  // Inside a FORM the FIELDSET tag leaves no node and its text goes straight to the form; outside
  // one it gets a node with its LEGEND. An INPUT needs no FORM around it.
  ExpectTrees({
      {"<SELECT><OPTION>a<OPTION>b</SELECT>",
       "HTML\n  BODY\n    SELECT\n      OPTION\n        \"a\"\n      OPTION\n        \"b\"\n"},
      {"<FORM><FIELDSET>x</FORM>", "HTML\n  BODY\n    FORM\n      \"x\"\n"},
      {"<INPUT NAME=q><FIELDSET><LEGEND>l</LEGEND></FIELDSET>",
       "HTML\n  BODY\n    INPUT name=\"q\"\n    FIELDSET\n      LEGEND\n        \"l\"\n"},
      {"<MAP NAME=m><AREA HREF=a.html COORDS=\"1,2,3,4\"></MAP>",
       "HTML\n  BODY\n    MAP name=\"m\"\n      AREA href=\"a.html\" coords=\"1,2,3,4\"\n"},
  });
}

// The names and values of form fields and a form's address are text: their entities stand
// for their characters, a no-break space for its own character. A field's ALT stays as
// written: the hint that shows it reads markup.
TEST(HtmlParser, FormFieldTextsStandForTheirCharacters) {
  auto doc = Parse(
      "<FORM ACTION=\"suche.cgi?a=1&amp;b=2\"><INPUT NAME=\"f&uuml;r\" VALUE=\"Zur&uuml;ck &amp; weiter&nbsp;&#33;\" "
      "ALT=\"&lt;b&gt;\"><BUTTON NAME=\"k&amp;n\" VALUE=\"&Auml;ndern\">x</BUTTON>"
      "<SELECT NAME=\"l&auml;nder\"><OPTION VALUE=\"&Ouml;\">&Ouml;sterreich</SELECT>"
      "<TEXTAREA NAME=\"bem&shy;erkung\">t</TEXTAREA></FORM>");
  TIpHtmlNodeFORM* form = nullptr;
  TIpHtmlNodeINPUT* input = nullptr;
  TIpHtmlNodeBUTTON* button = nullptr;
  TIpHtmlNodeSELECT* select = nullptr;
  TIpHtmlNodeOPTION* option = nullptr;
  TIpHtmlNodeTEXTAREA* area = nullptr;
  // The walk reaches nodes at every depth, so the OPTION inside the SELECT is found too. A later
  // node of the same class would replace an earlier one; the snippet has one of each.
  doc->HtmlNode->EnumChildren(
      [&](TIpHtmlNode* node, void*) {
        if (auto* n = dynamic_cast<TIpHtmlNodeFORM*>(node)) form = n;
        if (auto* n = dynamic_cast<TIpHtmlNodeINPUT*>(node)) input = n;
        if (auto* n = dynamic_cast<TIpHtmlNodeBUTTON*>(node)) button = n;
        if (auto* n = dynamic_cast<TIpHtmlNodeSELECT*>(node)) select = n;
        if (auto* n = dynamic_cast<TIpHtmlNodeOPTION*>(node)) option = n;
        if (auto* n = dynamic_cast<TIpHtmlNodeTEXTAREA*>(node)) area = n;
      },
      nullptr);
  // ASSERT ends the test here if a node was not found, before the lines below dereference a null
  // pointer.
  ASSERT_TRUE(form && input && button && select && option && area);
  EXPECT_EQ(form->Action, "suche.cgi?a=1&b=2");
  EXPECT_EQ(input->Name, "f\xFCr");
  // Texts hold one byte a character, so &uuml; is the byte FC and &nbsp; is A0. The literal is
  // split after \xFC because a hex escape takes in every hex digit that follows, and the "c" of
  // "ck" is one.
  EXPECT_EQ(input->Value, "Zur\xFC" "ck & weiter\xA0!");
  EXPECT_EQ(input->Alt, "&lt;b&gt;");
  EXPECT_EQ(button->Name, "k&n");
  EXPECT_EQ(button->Value, "\xC4ndern");
  EXPECT_EQ(select->Name, "l\xE4nder");
  EXPECT_EQ(option->Value, "\xD6");
  // The soft hyphen is kept as the byte AD and not dropped. The split is needed here for the "e".
  EXPECT_EQ(area->Name, "bem\xAD" "erkung");
}

TEST(HtmlParser, ErrorsOnlyWithFlagErrors) {
  // The position is that of the last character read: in "  <FOO>" the closing bracket is the
  // seventh. Lines and positions count from 1.
  EXPECT_EQ(ParseError("<BODY>\n  <FOO>"), "Error \"Unknown token\" at line 2, position 7");
  EXPECT_EQ(ParseError("<H1>x"), "Error \"/H1 expected\" at line 1, position 5");
  // A stray end tag and a BODY left open are tolerated even when errors are reported, so the
  // message is empty.
  EXPECT_EQ(ParseError("<HTML><BODY><B>x</I></BODY>"), "");
  EXPECT_EQ(ParseError("<HTML><BODY>x"), "");
  EXPECT_EQ(ParseError("<MAP><P></MAP>"), "Error \"</MAP> or <AREA> expected\" at line 1, position 8");
  // The stray </I> leaves B open and adds nothing to the tree.
  EXPECT_EQ(TreeOf("<HTML><BODY><B>x</I></BODY>"), "HTML\n  BODY\n    B\n      \"x\"\n");
}

// Tags beyond the nesting limit must not deepen the tree, yet the text inside them has to survive.
// Both texts are looked for: "deep" behind 100000 inline tags and "deeper" behind as many nested
// tables on top of those.
TEST(HtmlParser, DeepNestingIsCapped) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<B>";
  html += "deep";
  for (int i = 0; i < 100000; ++i) html += "<TABLE><TR><TD>";
  html += "deeper";
  auto document = Parse(html);
  std::string tree = DumpHtmlTree(*document);
  EXPECT_NE(tree.find("\"deep\""), std::string::npos);
  EXPECT_NE(tree.find("\"deeper\""), std::string::npos);
  int depth = 0;
  document->HtmlNode->EnumChildren(
      [&](TIpHtmlNode* node, void*) {
        int d = 0;
        // Counts the steps up to the root, which has no parent and so gets depth 0.
        for (TIpHtmlNode* n = node; n->Parent != nullptr; n = n->Parent) ++d;
        depth = std::max(depth, d);
      },
      nullptr);
  // The limit is not exact to the level: the deepest node may lie up to two levels beyond the
  // constant.
  EXPECT_LE(depth, TIpHtml::kMaxNesting + 2);
}

TEST(HtmlParser, NodeTreeRules) {
  auto document = Parse("<B>a<I>b</I></B>c");
  std::vector<std::string> order;
  document->HtmlNode->EnumChildren(
      [&](TIpHtmlNode* node, void*) {
        auto* text = dynamic_cast<TIpHtmlNodeText*>(node);
        order.push_back(text != nullptr ? std::string(text->EscapedText()) : node->ClassName());
      },
      nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"TIpHtmlNodeHtml", "TIpHtmlNodeBODY", "TIpHtmlNodeFontStyle", "a",
                                             "TIpHtmlNodeFontStyle", "b", "c"}));
  // Before any layout the body reports the largest 32-bit integer as its width.
  EXPECT_EQ(document->Body->GetContainerWidth(), 2147483647);
  // A node under a node that is no container is refused and not linked.
  auto* text = dynamic_cast<TIpHtmlNodeText*>(document->Body->ChildNode(1));
  // Child 0 of the body is the B element, child 1 the text "c".
  ASSERT_NE(text, nullptr);
  try {
    // Constructing a node with a parent is what links it, so the refusal comes out of the
    // constructor as an exception. The document is passed to operator new as the place to allocate
    // from.
    new (*document) TIpHtmlNodeBR(text);
    FAIL() << "no error";
  } catch (const EIpHtmlException& e) {
    EXPECT_EQ(e.Message(), "Parent is not a container");
  }
  // Freeing a subtree takes it out of its parent.
  int children = document->Body->ChildCount();
  delete document->Body->ChildNode(0);
  EXPECT_EQ(document->Body->ChildCount(), children - 1);
  EXPECT_EQ(DumpHtmlTree(*document), "HTML\n  BODY\n    \"c\"\n");
}

TEST(HtmlParser, LinksAreReportedOnceInOrder) {
  TIpHtml document;
  std::vector<std::string> links;
  // The handler has to be set before ParseHtmlText, because links are reported during the parse.
  document.OnLinkFound = TEvent<TIpHtml*, const std::string&>::FromCallable(
      [&](TIpHtml*, const std::string& url) { links.push_back(url); });
  document.ParseHtmlText(
      "<A HREF=\" a.html#x \">1</A><A NAME=n>2</A><A HREF=#local>3</A>"
      "<MAP><AREA HREF=b.html></MAP><A HREF=c.html>4</A>");
  // The address is trimmed and loses its fragment, so " a.html#x " arrives as "a.html". An anchor
  // with just a NAME and a link into the same page report nothing; an AREA counts like an A.
  EXPECT_EQ(links, (std::vector<std::string>{"a.html", "b.html", "c.html"}));
  EXPECT_TRUE(document.NeedLayout);
}
