// The rectangles of a page's anchors (gathered for all of them at once after a layout) and
// the hot tracking over them, with fixed metrics (characters 6 pixels, blanks 3, lines 13
// high): an anchor across lines, one with nothing to show, anchors within anchors and
// around tables, server-side map pictures, and a layout at another width.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/fixed_page.h"

namespace {

struct Page : html_test::FixedPage {
  using FixedPage::FixedPage;
  std::vector<THtmlRect> Areas(TIpHtmlNodeA* anchor) const {
    std::span<const THtmlRect> areas = anchor->AreaList();
    return {areas.begin(), areas.end()};
  }
  TIpHtmlNodeA* Link(size_t i) const { return doc->AnchorList.at(i); }
};

using Rects = std::vector<THtmlRect>;

// The rectangles an anchor covers as its children report them one by one (each text asks
// its block for its elements' boxes), merged along lines: what the gathering must match.
Rects ReportedOneByOne(TIpHtmlNodeA* anchor) {
  Rects rects;
  auto merge = [](void* data, const THtmlRect& r) {
    auto& list = *static_cast<Rects*>(data);
    if (r.IsZero()) return;
    if (!list.empty() && r.left == list.back().right && r.top == list.back().top && r.bottom == list.back().bottom) {
      list.back().right = r.right;
      return;
    }
    list.push_back(r);
  };
  anchor->ReportDrawRects(merge, &rects);
  return rects;
}

bool Holds(const Rects& rects, THtmlPoint p) {
  for (const THtmlRect& r : rects) {
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return true;
  }
  return false;
}

}  // namespace

// A link that wraps covers each of its lines (words and the blanks between them joined),
// lights up from any of them and shows all of them when made visible.
TEST(HtmlAnchorAreas, AnAnchorAcrossLinesCoversEachLine) {
  Page p("<BODY>go <A HREF=x>one two three</A> end");
  p.Layout(60);  // "go one two" / "three end"
  TIpHtmlNodeA* link = p.Link(0);
  EXPECT_EQ(p.Areas(link), (Rects{{15, 0, 54, 13}, {0, 13, 30, 26}}));
  p.doc->MouseMove({5, 20});  // "three"
  EXPECT_EQ(p.doc->HotNode, link);
  EXPECT_TRUE(link->Hot);
  p.doc->MouseMove({40, 20});  // "end"
  EXPECT_EQ(p.doc->HotNode, nullptr);
  EXPECT_FALSE(link->Hot);
  std::vector<THtmlRect> shown;
  p.doc->OnShowRect = TEvent<TIpHtml*, const THtmlRect&>::FromCallable(
      [&](TIpHtml*, const THtmlRect& r) { shown.push_back(r); });
  link->MakeVisible();
  EXPECT_EQ(shown, (Rects{{0, 0, 54, 26}}));
}

// An anchor with nothing laid out (no content, or content that takes no place) has no
// rectangle and never lights up; the links after it still do.
TEST(HtmlAnchorAreas, AnAnchorWithoutRectanglesIsNeverHot) {
  Page p("<BODY><A HREF=leer></A>x <A HREF=y>yy</A><SELECT><OPTION><A HREF=o>opt</A></SELECT>");
  p.Layout(300);
  ASSERT_EQ(p.doc->AnchorList.size(), 2u);
  EXPECT_TRUE(p.Areas(p.Link(0)).empty());
  THtmlRect yy = p.WordBox("yy");
  ASSERT_FALSE(yy.IsZero());
  for (int32_t x = 0; x < 300; x += 3) {
    for (int32_t y = 0; y < 30; y += 3) {
      p.doc->MouseMove({x, y});
      bool over_yy = x >= yy.left && x < yy.right && y >= yy.top && y < yy.bottom;
      EXPECT_EQ(p.doc->HotNode, over_yy ? p.Link(1) : nullptr) << x << "," << y;
    }
  }
  EXPECT_TRUE(p.Areas(p.Link(0)).empty());
  EXPECT_FALSE(p.Link(0)->Hot);
}

// Another width lays the page out again: the rectangles follow the words, and the mouse
// finds the link where it is now, not where it was.
TEST(HtmlAnchorAreas, AreasFollowANewLayout) {
  Page p("<BODY>aaaa bbbb <A HREF=x>link</A>");
  p.Layout(300);
  EXPECT_EQ(p.Areas(p.Link(0)), (Rects{{54, 0, 78, 13}}));
  p.doc->MouseMove({60, 5});
  EXPECT_EQ(p.doc->HotNode, p.Link(0));
  p.Layout(40);  // one word a line
  EXPECT_EQ(p.Areas(p.Link(0)), (Rects{{0, 26, 24, 39}}));
  p.doc->MouseMove({60, 5});
  EXPECT_EQ(p.doc->HotNode, nullptr);
  p.doc->MouseMove({5, 30});
  EXPECT_EQ(p.doc->HotNode, p.Link(0));
  // A link that loses its HREF leaves the hot tracking at once, without a layout; given a
  // NAME it has its rectangles to be scrolled to.
  TIpHtmlNodeA* anchor = p.Link(0);
  anchor->SetHRef("");
  p.doc->MouseMove({5, 30});
  EXPECT_EQ(p.doc->HotNode, nullptr);
  p.Layout(40);  // its colours
  EXPECT_TRUE(p.Areas(anchor).empty());
  anchor->SetName("ziel");
  EXPECT_EQ(p.Areas(anchor), (Rects{{0, 26, 24, 39}}));
}

// An anchor covers the anchors within it and the cells of a table inside it; the first
// link of the document order (the outer one) is the one a point over both finds.
TEST(HtmlAnchorAreas, AnchorsWithinAnchorsAndTables) {
  Page p("<BODY><A HREF=outer>aa <A HREF=inner>bb</A> cc<TABLE><TR><TD>cell</TD></TR></TABLE></A> <A HREF=last>dd</A>");
  p.Layout(300);
  ASSERT_EQ(p.doc->AnchorList.size(), 3u);
  TIpHtmlNodeA *outer = p.Link(0), *inner = p.Link(1), *last = p.Link(2);
  THtmlRect bb = p.WordBox("bb"), cell = p.WordBox("cell"), dd = p.WordBox("dd");
  ASSERT_FALSE(cell.IsZero());
  EXPECT_EQ(p.Areas(inner), (Rects{bb}));
  for (const THtmlRect& r : {p.WordBox("aa"), bb, p.WordBox("cc"), cell}) {
    EXPECT_TRUE(outer->PointInAreas({r.left + 1, r.top + 1})) << r.left << "," << r.top;
    p.doc->MouseMove({r.left + 1, r.top + 1});
    EXPECT_EQ(p.doc->HotNode, outer);
  }
  EXPECT_FALSE(outer->PointInAreas({dd.left + 1, dd.top + 1}));
  p.doc->MouseMove({dd.left + 1, dd.top + 1});
  EXPECT_EQ(p.doc->HotNode, last);
}

// A server-side map picture inside a link: the point relative to the picture goes with
// the hot link; elsewhere in the link there is none.
TEST(HtmlAnchorAreas, ServerSideMapPictureGivesTheHotPoint) {
  Page p("<BODY><A HREF=karte>ab <IMG ISMAP WIDTH=40 HEIGHT=20> <IMG WIDTH=30 HEIGHT=20></A>");
  p.Layout(300);
  TIpHtmlNodeA* link = p.Link(0);
  ASSERT_EQ(link->MapAreaList().size(), 1u);
  THtmlRect map = link->MapAreaList()[0];
  EXPECT_EQ(map.Width(), 40);
  EXPECT_EQ(map.Height(), 20);
  p.doc->MouseMove({map.left + 7, map.top + 3});
  EXPECT_EQ(p.doc->HotNode, link);
  EXPECT_EQ(p.doc->HotPoint, (THtmlPoint{7, 3}));
  THtmlRect ab = p.WordBox("ab");
  p.doc->MouseMove({ab.left + 1, ab.top + 1});
  EXPECT_EQ(p.doc->HotNode, link);
  EXPECT_EQ(p.doc->HotPoint, (THtmlPoint{-1, -1}));
  p.doc->MouseMove({map.right + 45, map.top + 3});  // beside the second picture
  EXPECT_EQ(p.doc->HotNode, nullptr);
}

// On a page of many links in paragraphs, PRE blocks, tables and nested anchors, every
// point finds what the rectangles the links' children report one by one say: the first
// link of the AnchorList that covers it.
TEST(HtmlAnchorAreas, EveryPointFindsTheFirstLinkCoveringIt) {
  std::mt19937 random(49);
  std::string html = "<BODY>";
  for (int i = 0; i < 60; ++i) {
    std::string n = std::to_string(i);
    switch (random() % 5) {
      case 0: html += "<P>wort <A HREF=p" + n + ">ein langer link " + n + "</A> und mehr text dahinter "; break;
      case 1: html += "<PRE>code <A HREF=c" + n + ">typ_" + n + "</A> = wert;\nzeile zwei <A HREF=d" + n + ">x</A>\n</PRE>"; break;
      case 2: html += "<TABLE><TR><TD><A HREF=t" + n + ">zelle " + n + "</A></TD><TD>frei</TD></TR></TABLE>"; break;
      case 3: html += "<A HREF=a" + n + ">aussen <B>fett <A HREF=i" + n + ">innen</A></B> weiter</A> "; break;
      default: html += "<A HREF=g" + n + "><IMG WIDTH=" + std::to_string(10 + i % 30) + " HEIGHT=12> bild</A> "; break;
    }
  }
  Page p(html);
  for (int32_t width : {120, 333}) {
    p.Layout(width);
    std::vector<Rects> reported;
    for (TIpHtmlNodeA* anchor : p.doc->AnchorList) reported.push_back(ReportedOneByOne(anchor));
    int hot = 0;
    for (int32_t y = 0; y < p.page.bottom; y += 4) {
      for (int32_t x = 0; x < p.page.right; x += 5) {
        TIpHtmlNode* expected = nullptr;
        for (size_t k = 0; k < reported.size() && expected == nullptr; ++k) {
          if (Holds(reported[k], {x, y})) expected = p.Link(k);
        }
        p.doc->MouseMove({x, y});
        ASSERT_EQ(p.doc->HotNode, expected) << width << ": " << x << "," << y;
        hot += expected != nullptr;
      }
    }
    EXPECT_GT(hot, 100);
    for (size_t k = 0; k < reported.size(); ++k) {
      for (const THtmlRect& r : reported[k]) {
        EXPECT_TRUE(p.Link(k)->PointInAreas({r.left, r.top})) << k;
        EXPECT_TRUE(p.Link(k)->PointInAreas({r.right - 1, r.bottom - 1})) << k;
      }
    }
  }
}
