// The layout-relevant setters of the structure nodes: a changed value lays the page out
// again with the change in force; the same value changes nothing. Anchors keep the
// document's lists of links and names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/fixed_canvas.h"
#include "tests/html/html_test_support.h"

namespace {

// A parsed page laid out with fixed metrics, counting the document's layout requests.
struct Page {
  std::unique_ptr<TIpHtml> doc;
  TFixedCanvas canvas;
  THtmlRect page;
  int layout_requests = 0;

  explicit Page(std::string_view html) : doc(html_test::Parse(html)) {
    doc->MarginWidth = doc->MarginHeight = 0;
    doc->OnLayoutChanged = TEvent<TIpHtml*>::FromCallable([this](TIpHtml*) { ++layout_requests; });
    Layout();
  }
  void Layout() { doc->Layout(canvas, 100, page); }
  template <class Node>
  Node* First() {
    Node* found = nullptr;
    doc->HtmlNode->EnumChildren(
        [&found](TIpHtmlNode* node, void*) {
          if (found == nullptr) found = dynamic_cast<Node*>(node);
        },
        nullptr);
    return found;
  }
  // "text@left,top" of every word of the BODY's queue.
  std::string Words() const {
    std::string out;
    for (TIpHtmlElement* e : doc->Body->ElementQueue) {
      if (e->Kind != TIpHtmlElementKind::ekWord || e->BlankCount > 0) continue;
      out += e->Text.str() + "@" + std::to_string(e->Box.left) + "," + std::to_string(e->Box.top) + " ";
    }
    return out;
  }
};

}  // namespace

TEST(HtmlNodeSetters, ChangesLayThePageOutAgain) {
  struct Case {
    const char* html;
    std::function<void(Page&)> change, same;
    const char* before;
    const char* after;
  } cases[] = {
      {"<P>ab</P>", [](Page& p) { p.First<TIpHtmlNodeP>()->SetAlign(TIpHtmlAlign::haRight); },
       [](Page& p) { p.First<TIpHtmlNodeP>()->SetAlign(TIpHtmlAlign::haRight); }, "ab@0,13 ", "ab@88,13 "},
      {"<DIV>ab</DIV>", [](Page& p) { p.First<TIpHtmlNodeDIV>()->SetAlign(TIpHtmlAlign::haCenter); },
       [](Page& p) { p.First<TIpHtmlNodeDIV>()->SetAlign(TIpHtmlAlign::haCenter); }, "ab@0,13 ", "ab@44,13 "},
      {"<H1>ab</H1>", [](Page& p) { p.First<TIpHtmlNodeHeader>()->SetAlign(TIpHtmlAlign::haRight); },
       [](Page& p) { p.First<TIpHtmlNodeHeader>()->SetAlign(TIpHtmlAlign::haRight); }, "ab@0,13 ", "ab@88,13 "},
      {"<H1>ab</H1>x", [](Page& p) { p.First<TIpHtmlNodeHeader>()->SetSize(3); },
       [](Page& p) { p.First<TIpHtmlNodeHeader>()->SetSize(3); }, "ab@0,13 x@0,36 ", "ab@0,13 x@0,36 "},
      {"<OL><LI>a<LI>b</OL>", [](Page& p) { p.First<TIpHtmlNodeOL>()->SetStart(7); },
       [](Page& p) { p.First<TIpHtmlNodeOL>()->SetStart(7); }, "1.@16,0 a@32,0 2.@16,13 b@32,13 ",
       "7.@16,0 a@32,0 8.@16,13 b@32,13 "},
      {"<OL><LI>a<LI>b</OL>", [](Page& p) { p.First<TIpHtmlNodeOL>()->SetStyle(TIpHtmlOLStyle::olUpperAlpha); },
       [](Page& p) { p.First<TIpHtmlNodeOL>()->SetStyle(TIpHtmlOLStyle::olUpperAlpha); },
       "1.@16,0 a@32,0 2.@16,13 b@32,13 ", "A.@16,0 a@32,0 B.@16,13 b@32,13 "},
      {"<OL><LI>a<LI>b</OL>", [](Page& p) { p.First<TIpHtmlNodeLI>()->SetValue(5); },
       [](Page& p) { p.First<TIpHtmlNodeLI>()->SetValue(5); }, "1.@16,0 a@32,0 2.@16,13 b@32,13 ",
       "5.@16,0 a@32,0 6.@16,13 b@32,13 "},
      {"<UL><LI>a</UL>", [](Page& p) { p.First<TIpHtmlNodeLI>()->SetListType(TIpHtmlULType::ulSquare); },
       [](Page& p) { p.First<TIpHtmlNodeLI>()->SetListType(TIpHtmlULType::ulSquare); }, "a@32,0 ", "a@32,0 "},
      {"<UL><LI>a</UL>", [](Page& p) { p.First<TIpHtmlNodeUL>()->SetListType(TIpHtmlULType::ulCircle); },
       [](Page& p) { p.First<TIpHtmlNodeUL>()->SetListType(TIpHtmlULType::ulCircle); }, "a@32,0 ", "a@32,0 "},
      {"<A HREF=x>ab</A>", [](Page& p) { p.First<TIpHtmlNodeA>()->SetHRef("y"); },
       [](Page& p) { p.First<TIpHtmlNodeA>()->SetHRef("y"); }, "ab@0,0 ", "ab@0,0 "},
  };
  for (const Case& c : cases) {
    Page p(c.html);
    EXPECT_EQ(p.Words(), c.before) << c.html;
    c.change(p);
    EXPECT_EQ(p.layout_requests, 1) << c.html;
    p.Layout();
    EXPECT_EQ(p.Words(), c.after) << c.html;
    c.same(p);
    EXPECT_EQ(p.layout_requests, 1) << c.html;
  }
}

// A break's CLEAR lays the page out again even when it is set to the same value; a rule's
// width and size do through their values.
TEST(HtmlNodeSetters, BreaksAndRules) {
  Page p("<BODY>a<BR>b");
  auto* br = p.First<TIpHtmlNodeBR>();
  br->SetClear(TIpHtmlBreakClear::hbcNone);
  EXPECT_EQ(p.layout_requests, 1);
  br->SetClear(TIpHtmlBreakClear::hbcAll);
  EXPECT_EQ(p.layout_requests, 2);
  p.Layout();
  EXPECT_EQ(p.doc->Body->ElementQueue[1]->Kind, TIpHtmlElementKind::ekClearBoth);
  EXPECT_EQ(p.Words(), "a@0,0 b@0,13 ");

  Page rule("<HR WIDTH=50%>");
  auto* hr = rule.First<TIpHtmlNodeHR>();
  EXPECT_EQ(hr->Element->Box.Width(), 50);
  hr->Width->SetLengthValue(20);
  EXPECT_EQ(rule.layout_requests, 1);
  hr->Size->SetValue(5);
  EXPECT_EQ(rule.layout_requests, 2);
  rule.Layout();
  EXPECT_EQ(hr->Element->Box.Width(), 20);
  EXPECT_EQ(hr->Element->Box.Height(), 5);
}

// A link that loses its HREF leaves the document's links and its colours; an anchor that
// gains one joins them. A new NAME replaces the old one in the document's names.
TEST(HtmlNodeSetters, AnchorsKeepTheDocumentLists) {
  Page p("<BODY>go <A HREF=x.html NAME=one>here</A> <A NAME=two>there</A>");
  auto* first = p.First<TIpHtmlNodeA>();
  auto* second = p.doc->FindAnchor("two");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(p.doc->AnchorList, (std::vector<TIpHtmlNodeA*>{first}));

  p.doc->MouseMove({30, 5});  // over "here"
  ASSERT_EQ(p.doc->HotNode, first);
  first->SetHRef("");
  EXPECT_TRUE(p.doc->AnchorList.empty());
  EXPECT_EQ(p.doc->HotNode, nullptr);
  EXPECT_FALSE(first->Hot);
  second->SetHRef("#one");
  EXPECT_EQ(p.doc->AnchorList, (std::vector<TIpHtmlNodeA*>{second}));
  p.Layout();
  EXPECT_EQ(first->Props->FontStyle(), 0);  // no longer underlined
  EXPECT_EQ(second->Props->FontStyle(), html_font::Underline);
  EXPECT_EQ(second->Props->FontColor(), 0x800080);  // a local reference shows as visited

  first->SetName("eins");
  EXPECT_EQ(p.doc->FindAnchor("one"), nullptr);
  EXPECT_EQ(p.doc->FindAnchor("eins"), first);
  second->SetName("");
  EXPECT_EQ(p.doc->FindAnchor("two"), nullptr);
  EXPECT_EQ(p.doc->NameList.size(), 1u);
}

// A local "#name" is always there; any other URL is the data provider's to answer, and
// without one it is unavailable.
TEST(HtmlNodeSetters, CheckURLAsksTheProviderForAllButLocalAnchors) {
  auto doc = html_test::Parse("<BODY>x");
  EXPECT_TRUE(doc->CheckURL("#anywhere"));
  EXPECT_FALSE(doc->CheckURL("http://test/a"));
  std::vector<std::string> asked;
  doc->OnCheckURL = TEvent<TIpHtml*, const std::string&, bool&>::FromCallable(
      [&asked](TIpHtml*, const std::string& url, bool& available) {
        asked.push_back(url);
        available = url == "da.html";
      });
  EXPECT_TRUE(doc->CheckURL("da.html"));
  EXPECT_FALSE(doc->CheckURL("weg.html"));
  EXPECT_TRUE(doc->CheckURL("#x"));
  EXPECT_EQ(asked, (std::vector<std::string>{"da.html", "weg.html"}));
}

// A header cell's content stays bold when the page around the table is laid out afresh and
// then the cell's own text changes.
TEST(HtmlNodeSetters, HeaderCellKeepsItsPropsWhenThePageAroundItChanges) {
  Page p("<P>x</P><TABLE><TR><TH>ab</TH></TR></TABLE>");
  auto* header = p.First<TIpHtmlNodeTH>();
  ASSERT_NE(header, nullptr);
  auto header_word_style = [&]() -> int {
    for (TIpHtmlElement* e : header->ElementQueue) {
      if (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount == 0) return e->Props->FontStyle();
    }
    return -1;
  };
  EXPECT_EQ(header_word_style(), html_font::Bold);
  p.First<TIpHtmlNodeP>()->SetAlign(TIpHtmlAlign::haRight);
  p.Layout();
  auto* text = dynamic_cast<TIpHtmlNodeText*>(header->ChildNode(0));
  ASSERT_NE(text, nullptr);
  text->SetEscapedText("cd");
  p.Layout();
  EXPECT_EQ(header_word_style(), html_font::Bold);
}
