// The layout-relevant setters of the structure nodes: a changed value lays the page out
// again with the change in force; the same value changes nothing. Anchors keep the
// document's lists of links and names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/counted_pictures.h"
#include "tests/html/fixed_page.h"
#include "tests/html/html_test_support.h"

namespace {

// A parsed page laid out with fixed metrics, counting the document's layout requests.
struct Page : html_test::FixedPage {
  int layout_requests = 0;

  explicit Page(std::string_view html) : FixedPage(html) {
    doc->OnLayoutChanged = TEvent<TIpHtml*>::FromCallable([this](TIpHtml*) { ++layout_requests; });
    Layout();
  }
  void Layout() { FixedPage::Layout(100); }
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

// What a page draws at width 100, one line per drawing (words, frames, rules, fills).
std::string Drawing(Page& p) {
  p.Layout();
  p.canvas.drawn.clear();
  p.doc->Render(p.canvas, {0, 0, 100, 400}, {0, 0});
  std::string out;
  for (const std::string& line : p.canvas.drawn) out += line + "\n";
  return out;
}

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

// Names are looked up as the document's sorted name list finds them: without regard to
// case; of two equal names, the first anchor in the page.
TEST(HtmlNodeSetters, AnchorsAreFoundByNameWithoutRegardToCase) {
  Page p("<BODY><A NAME=Oben>a</A> <A NAME=OBEN>b</A> <A NAME=unten>c</A>");
  auto* first = p.First<TIpHtmlNodeA>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(p.doc->FindAnchor("oben"), first);
  EXPECT_EQ(p.doc->FindAnchor("OBEN"), first);
  ASSERT_NE(p.doc->FindAnchor("UnTeN"), nullptr);
  EXPECT_EQ(p.doc->FindAnchor("UnTeN")->Name(), "unten");
  EXPECT_EQ(p.doc->FindAnchor("obe"), nullptr);
  EXPECT_EQ(p.doc->FindAnchor("obenx"), nullptr);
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

// The frame and spacing setters of a table lay the page out again as the attribute would
// have: a BORDER brings a frame on all sides and rules between all cells, BORDER 0 takes
// both away, FRAME and RULES set after it win. The same value changes nothing.
TEST(HtmlNodeSetters, TableFrameAndSpacingDrawAsTheirAttributes) {
  using F = TIpHtmlFrameProp;
  using R = TIpHtmlRules;
  struct Case {
    const char* attributes;
    std::function<void(TIpHtmlNodeTABLE&)> change;
    int requests;
  } cases[] = {
      {"BORDER=3", [](TIpHtmlNodeTABLE& t) { t.SetBorder(3); }, 1},
      {"", [](TIpHtmlNodeTABLE& t) { t.SetBorder(3), t.SetBorder(0); }, 2},
      {"BORDER=2 FRAME=above", [](TIpHtmlNodeTABLE& t) { t.SetBorder(2), t.SetFrame(F::hfAbove); }, 2},
      {"BORDER=2 RULES=rows", [](TIpHtmlNodeTABLE& t) { t.SetBorder(2), t.SetRules(R::hrRows); }, 2},
      {"FRAME=box RULES=cols", [](TIpHtmlNodeTABLE& t) { t.SetFrame(F::hfBox), t.SetRules(R::hrCols); }, 2},
      {"CELLSPACING=9", [](TIpHtmlNodeTABLE& t) { t.SetCellSpacing(9); }, 1},
      {"CELLPADDING=7", [](TIpHtmlNodeTABLE& t) { t.SetCellPadding(7); }, 1},
      {"BORDER=1 CELLSPACING=1 CELLPADDING=0",
       [](TIpHtmlNodeTABLE& t) { t.SetCellPadding(0), t.SetCellSpacing(1), t.SetBorder(1); }, 3},
  };
  const std::string rows = "><TR><TD>ab<TD>c<TR><TD>d<TD>e</TABLE>x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Page changed("<TABLE" + rows);
    const std::string before = Drawing(changed);
    auto* table = changed.First<TIpHtmlNodeTABLE>();
    c.change(*table);
    EXPECT_EQ(changed.layout_requests, c.requests);
    Page parsed("<TABLE " + std::string(c.attributes) + rows);
    EXPECT_EQ(Drawing(changed), Drawing(parsed));
    if (*c.attributes != 0) {
      EXPECT_NE(Drawing(changed), before);
    }
    EXPECT_EQ(table->Frame(), parsed.First<TIpHtmlNodeTABLE>()->Frame());
    EXPECT_EQ(table->Rules(), parsed.First<TIpHtmlNodeTABLE>()->Rules());
    // Setting what it holds asks for nothing.
    table->SetBorder(table->Border());
    table->SetCellSpacing(table->CellSpacing());
    table->SetCellPadding(table->CellPadding());
    table->SetFrame(table->Frame());
    table->SetRules(table->Rules());
    EXPECT_EQ(changed.layout_requests, c.requests);
  }
}

// A header cell without an alignment of its own is centred; a data cell without one takes
// its row's.
TEST(HtmlNodeSetters, HeaderCellWithoutAlignIsCentred) {
  Page p("<TABLE WIDTH=100 CELLSPACING=0 CELLPADDING=0><TR ALIGN=right><TH>ab</TH><TD>cd</TD></TR></TABLE>");
  auto* header = p.First<TIpHtmlNodeTH>();
  auto* data = p.First<TIpHtmlNodeTD>();
  header->Align = TIpHtmlAlign::haDefault;
  data->Align = TIpHtmlAlign::haDefault;
  header->InvalidateSize();
  p.Layout();
  auto left_of = [&](TIpHtmlNodeTableHeaderOrCell* cell) {
    for (TIpHtmlElement* e : cell->ElementQueue) {
      if (e->Kind == TIpHtmlElementKind::ekWord) return e->Box.left - cell->PageRect.left;
    }
    return -1;
  };
  const int32_t header_width = header->PageRect.Width(), data_width = data->PageRect.Width();
  EXPECT_EQ(left_of(header), (header_width - 12) / 2);
  EXPECT_EQ(left_of(data), data_width - 12);
}

// The border and the spaces of a picture lay the page out again as the attributes would
// have; the same value changes nothing.
TEST(HtmlNodeSetters, PictureBorderAndSpacesLayOutAsTheirAttributes) {
  struct Case {
    const char* attributes;
    std::function<void(TIpHtmlNodeIMG&)> change;
    THtmlSize size;
  } cases[] = {
      {"BORDER=2", [](TIpHtmlNodeIMG& i) { i.SetBorder(2); }, {24, 14}},
      {"HSPACE=3", [](TIpHtmlNodeIMG& i) { i.SetHSpace(3); }, {26, 10}},
      {"VSPACE=4", [](TIpHtmlNodeIMG& i) { i.SetVSpace(4); }, {20, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Page changed("<IMG WIDTH=20 HEIGHT=10>x");
    auto* image = changed.First<TIpHtmlNodeIMG>();
    c.change(*image);
    EXPECT_EQ(changed.layout_requests, 1);
    changed.Layout();
    EXPECT_EQ(image->Element->Box.Width(), c.size.cx);
    EXPECT_EQ(image->Element->Box.Height(), c.size.cy);
    Page parsed(std::string("<IMG WIDTH=20 HEIGHT=10 ") + c.attributes + ">x");
    EXPECT_EQ(changed.Words(), parsed.Words());
    image->SetBorder(image->Border());
    image->SetHSpace(image->HSpace());
    image->SetVSpace(image->VSpace());
    EXPECT_EQ(changed.layout_requests, 1);
  }
}

// Every attribute setter of an IFRAME and the frame-shaping ones of a FRAME store a changed
// value and ask for a new layout; the same value asks for none.
TEST(HtmlNodeSetters, FrameAttributesAskForANewLayout) {
  using S = TIpHtmlFrameScrolling;
  Page p("<P>a<IFRAME SRC=eins></IFRAME>b</P>");
  auto* iframe = p.First<TIpHtmlNodeIFRAME>();
  ASSERT_NE(iframe, nullptr);
  std::vector<std::function<void()>> changes = {
      [&] { iframe->SetAlign(TIpHtmlAlign::haRight); },      [&] { iframe->SetFrameBorder(0); },
      [&] { iframe->SetLongDesc("lang"); },                  [&] { iframe->SetMarginHeight(7); },
      [&] { iframe->SetMarginWidth(8); },                    [&] { iframe->SetName("innen"); },
      [&] { iframe->SetScrolling(S::hfsNo); },               [&] { iframe->SetSrc("zwei"); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    EXPECT_EQ(p.layout_requests, static_cast<int>(i + 1)) << i;
    changes[i]();
    EXPECT_EQ(p.layout_requests, static_cast<int>(i + 1)) << i;
    p.Layout();
  }
  EXPECT_EQ(iframe->Align(), TIpHtmlAlign::haRight);
  EXPECT_EQ(iframe->FrameBorder(), 0);
  EXPECT_EQ(iframe->LongDesc(), "lang");
  EXPECT_EQ(iframe->MarginHeight(), 7);
  EXPECT_EQ(iframe->MarginWidth(), 8);
  EXPECT_EQ(iframe->Name(), "innen");
  EXPECT_EQ(iframe->Scrolling(), S::hfsNo);
  EXPECT_EQ(iframe->Src(), "zwei");

  Page frames("<FRAMESET COLS=\"50%,50%\"><FRAME SRC=eins><FRAME SRC=zwei></FRAMESET>");
  auto* frame = frames.First<TIpHtmlNodeFRAME>();
  ASSERT_NE(frame, nullptr);
  frame->SetFrameBorder(3);
  frame->SetMarginHeight(4);
  frame->SetMarginWidth(5);
  frame->SetScrolling(S::hfsYes);
  EXPECT_EQ(frames.layout_requests, 4);
  frame->SetFrameBorder(3);
  frame->SetScrolling(S::hfsYes);
  EXPECT_EQ(frames.layout_requests, 4);
  EXPECT_EQ(frame->FrameBorder(), 3);
  EXPECT_EQ(frame->MarginHeight(), 4);
  EXPECT_EQ(frame->MarginWidth(), 5);
  EXPECT_EQ(frame->Scrolling(), S::hfsYes);
}

// A picture that arrives later replaces the one a picture node holds and frees it; the
// picture it holds, handed over again, stays (and is not freed).
TEST(HtmlNodeSetters, PictureThatArrivesAgainStays) {
  Page p("<IMG>x");
  auto* image = p.First<TIpHtmlNodeIMG>();
  TPicture* first = html_test::CountedPicture(30, 20);
  image->LoadImages(first);
  EXPECT_EQ(image->Picture, first);
  EXPECT_EQ(p.layout_requests, 1);
  p.Layout();
  EXPECT_EQ(image->Element->Box.Width(), 30);
  const int freed = html_test::FreedPictures();
  image->LoadImages(first);
  EXPECT_EQ(image->Picture, first);
  EXPECT_EQ(html_test::FreedPictures(), freed);
  EXPECT_EQ(p.layout_requests, 1);  // the same size: a repaint only
  p.Layout();
  EXPECT_EQ(image->Element->Box.Width(), 30);
  EXPECT_EQ(image->GetDimensions(0).cy, 20);

  image->LoadImages(html_test::CountedPicture(40, 20));
  EXPECT_EQ(html_test::FreedPictures(), freed + 1);
  EXPECT_EQ(p.layout_requests, 2);
  p.Layout();
  EXPECT_EQ(image->Element->Box.Width(), 40);
}

// A BASEFONT is the base of the relative FONT sizes after it in its block, in whatever
// element they stand, also after a link was made hot; SIZE 9 too. Before it, and outside
// the block it stands in (a cell, a caption), the base is as before.
TEST(HtmlNodeSetters, BaseFontIsTheBaseOfLaterRelativeFontSizes) {
  Page p("<FONT SIZE=+1>a</FONT><B><BASEFONT SIZE=5><FONT SIZE=+1>b</FONT></B> <A HREF=x><FONT SIZE=-1>c</FONT></A>"
         "<TABLE><CAPTION><BASEFONT SIZE=7>k</CAPTION><TR><TD><FONT SIZE=+1>h</FONT><BASEFONT SIZE=9><FONT SIZE=-4>d</FONT></TD></TR></TABLE>"
         "<FONT SIZE=-1>e</FONT>"
         "<FONT SIZE=+3>f</FONT><BASEFONT SIZE=1><FONT SIZE=+1>g</FONT>");
  auto size_of = [&](const std::string& word) {
    int32_t size = -1;
    p.doc->HtmlNode->EnumChildren(
        [&](TIpHtmlNode* node, void*) {
          auto* block = dynamic_cast<TIpHtmlNodeBlock*>(node);
          if (block == nullptr) return;
          for (TIpHtmlElement* e : block->ElementQueue) {
            if (e->Kind == TIpHtmlElementKind::ekWord && e->Text == word) size = e->Props->FontSize();
          }
        },
        nullptr);
    return size;
  };
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"a", 14}, {"b", 24}, {"c", 14}, {"h", 14}, {"d", 18}, {"e", 14}, {"f", 36}, {"g", 10}};
  for (const auto& [word, size] : expected) EXPECT_EQ(size_of(word), size) << word;
  // A hot link hands its props to its content again, with the base it had.
  auto* link = p.First<TIpHtmlNodeA>();
  link->SetHot(true);
  EXPECT_EQ(size_of("c"), 14);
  link->SetHot(false);
  EXPECT_EQ(size_of("c"), 14);
}

// Each setter of FONT takes effect at the next layout: face, colour and size.
TEST(HtmlNodeSetters, FontChangesShowAtTheNextLayout) {
  struct Case {
    std::function<void(TIpHtmlNodeFONT&)> change;
    std::function<bool(const TIpHtmlProps&)> shows;
  } cases[] = {
      {[](TIpHtmlNodeFONT& f) { f.SetColor(0xFF0000); }, [](const TIpHtmlProps& p) { return p.FontColor() == 0xFF0000; }},
      {[](TIpHtmlNodeFONT& f) { f.SetFace("Courier New"); }, [](const TIpHtmlProps& p) { return p.FontName() == "Courier New"; }},
      {[](TIpHtmlNodeFONT& f) { f.Size->SetValue(5); }, [](const TIpHtmlProps& p) { return p.FontSize() == 18; }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Page p("<FONT FACE=Arial COLOR=#FF0000 SIZE=3>ab</FONT>");
    auto word_props = [&]() -> const TIpHtmlProps* {
      for (TIpHtmlElement* e : p.doc->Body->ElementQueue) {
        if (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount == 0) return e->Props;
      }
      return nullptr;
    };
    ASSERT_NE(word_props(), nullptr);
    EXPECT_FALSE(cases[i].shows(*word_props())) << i;
    cases[i].change(*p.First<TIpHtmlNodeFONT>());
    EXPECT_EQ(p.layout_requests, 1) << i;
    p.Layout();
    ASSERT_NE(word_props(), nullptr);
    EXPECT_TRUE(cases[i].shows(*word_props())) << i;
  }
}
