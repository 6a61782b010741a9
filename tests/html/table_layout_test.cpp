// Table layout and drawing with fixed metrics (characters 6 pixels, lines 13 high).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/fixed_page.h"
#include "tests/html/html_test_support.h"

namespace {

struct Table : html_test::FixedPage {
  TIpHtmlNodeTABLE* table = nullptr;

  Table(std::string_view html, int32_t width) : FixedPage(html) {
    Layout(width);
    doc->HtmlNode->EnumChildren(
        [this](TIpHtmlNode* node, void*) {
          if (table == nullptr) table = dynamic_cast<TIpHtmlNodeTABLE*>(node);
        },
        nullptr);
  }
  // The cells of the page in document order.
  std::vector<TIpHtmlNodeTableHeaderOrCell*> Cells() const {
    std::vector<TIpHtmlNodeTableHeaderOrCell*> cells;
    doc->HtmlNode->EnumChildren(
        [&](TIpHtmlNode* node, void*) {
          if (auto* cell = dynamic_cast<TIpHtmlNodeTableHeaderOrCell*>(node)) cells.push_back(cell);
        },
        nullptr);
    return cells;
  }
  // The words painted on the whole page.
  std::vector<std::string> PaintedWords() {
    canvas.drawn.clear();
    doc->Render(canvas, page, {0, 0});
    std::vector<std::string> words;
    for (const std::string& line : canvas.drawn) {
      size_t open = line.find('"');
      if (line.rfind("text", 0) == 0 && open != std::string::npos) {
        words.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
      }
    }
    return words;
  }
};

bool Overlap(const THtmlRect& a, const THtmlRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const THtmlRect& inner, const THtmlRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

}  // namespace

TEST(HtmlTableLayout, SpacingPaddingAndMiddleAlignment) {
  Table t("<TABLE><TR><TD>aa<TD>bbbb</TABLE>", 300);
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t.table->ColCount, 2);
  EXPECT_EQ(t.table->CS2, 2);
  EXPECT_EQ(t.table->CellOverhead, 20);
  EXPECT_EQ(t.table->CalcMinWidth, 56);
  EXPECT_EQ(t.table->CalcTableWidth, 56);
  EXPECT_EQ(t.table->Columns.Starts(), (std::vector<int64_t>{2, 22}));
  // Middle alignment against the whole row moves even the tallest cell down by 3.
  EXPECT_EQ(t.WordBox("aa"), (THtmlRect{6, 7, 18, 20}));
  EXPECT_EQ(t.WordBox("bbbb"), (THtmlRect{26, 7, 50, 20}));
  EXPECT_EQ(t.table->BorderRect2, (THtmlRect{0, 0, 56, 24}));
  Table top("<TABLE><TR VALIGN=top><TD>aa</TABLE>", 300);
  EXPECT_EQ(top.WordBox("aa").top, 4);
}

TEST(HtmlTableLayout, PercentagesAreTakenPerRow) {
  Table t("<TABLE><TR><TD WIDTH=50%>a<TD WIDTH=50%>b<TR><TD WIDTH=50%>c<TD WIDTH=50%>d</TABLE>", 400);
  EXPECT_EQ(t.table->CalcTableWidth, 400);
  EXPECT_EQ(t.page.right, 400);
  Table wide("<TABLE WIDTH=100%><TR><TD>a</TABLE>", 333);
  EXPECT_EQ(wide.table->CalcTableWidth, 333);
  Table narrow("<TABLE WIDTH=10><TR><TD>aaaa</TABLE>", 333);
  EXPECT_EQ(narrow.table->CalcTableWidth, narrow.table->CalcMinWidth);
}

TEST(HtmlTableLayout, SpansAndNowrap) {
  Table rows("<TABLE CELLSPACING=0 CELLPADDING=0><TR><TD ROWSPAN=2>aa<TD>b<TR><TD>c</TABLE>", 300);
  EXPECT_EQ(rows.table->ColCount, 2);
  EXPECT_EQ(rows.WordBox("c").left, rows.WordBox("b").left);
  EXPECT_GT(rows.WordBox("c").top, rows.WordBox("b").top);
  Table cols("<TABLE CELLSPACING=0 CELLPADDING=0><TR><TD COLSPAN=2>aaaaaaaaaa<TR><TD>b<TD>c</TABLE>", 300);
  EXPECT_EQ(cols.table->CalcMinWidth, 60);
  Table wrap("<TABLE><TR><TD>aa bb cc</TABLE>", 20);
  Table nowrap("<TABLE><TR><TD NOWRAP>aa bb cc</TABLE>", 20);
  EXPECT_LT(wrap.table->CalcMinWidth, nowrap.table->CalcMinWidth);
  EXPECT_EQ(nowrap.table->CalcMinWidth, nowrap.table->CalcMaxWidth);
}

TEST(HtmlTableLayout, CaptionsAndBorders) {
  Table t("<TABLE BORDER=1><CAPTION>cap</CAPTION><TR><TD>x</TABLE>", 300);
  EXPECT_EQ(t.table->BL, 1);
  EXPECT_EQ(t.table->RUV, 1);
  EXPECT_EQ(t.WordBox("cap").top, 0);
  EXPECT_GE(t.WordBox("x").top, 13);
  t.doc->Render(t.canvas, {0, 0, 300, 100}, {0, 0});
  const auto& drawn = t.canvas.drawn;
  auto has = [&](const std::string& prefix, const std::string& suffix) {
    return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& d) {
      return d.rfind(prefix, 0) == 0 && d.size() >= suffix.size() &&
             d.compare(d.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
  };
  EXPECT_TRUE(has("line", "DCDCDC"));  // top side
  EXPECT_TRUE(has("line", "404040"));  // bottom side
  EXPECT_TRUE(has("frame", "C0C0C0"));  // a cell's rule frame
  Table thick("<TABLE BORDER=3 FRAME=void RULES=all><TR><TD>x</TABLE>", 300);
  EXPECT_EQ(thick.table->BL, 0);
}

TEST(HtmlTableLayout, NestedTablesAndHostileSpans) {
  std::string html = "<TABLE WIDTH=2000000000 CELLPADDING=99999><TR><TD COLSPAN=100000 ROWSPAN=0>";
  for (int i = 0; i < 30; ++i) html += "<TABLE BORDER=2><TR><TD WIDTH=150%>x";
  Table t(html, 500);
  ASSERT_NE(t.table, nullptr);
  EXPECT_GT(t.page.bottom, 0);
  EXPECT_FALSE(t.WordBox("x").IsEmpty());
}

// Painting a band of a long table: the rows in it, those cut by its edges and a cell that
// spans down into it from above show, drawn as a paint of the whole page draws them there;
// rows away from the band draw nothing.
TEST(HtmlTableLayout, ABandOfALongTablePaintsItsRows) {
  std::string html = "<TABLE BORDER=1><TR><TD ROWSPAN=60 BGCOLOR=#00FF00>lang";
  for (int i = 0; i < 300; ++i) html += (i == 0 ? "<TD>r" : "<TR><TD>r") + std::to_string(i);
  html += "</TABLE>";
  Table t(html, 300);
  ASSERT_NE(t.table, nullptr);
  const THtmlRect r100 = t.WordBox("r100"), r40 = t.WordBox("r40");
  ASSERT_FALSE(r100.IsZero());
  // From the middle of row 40 to the middle of row 100 (page and screen alike).
  const THtmlRect band{0, (r40.top + r40.bottom) / 2, 300, (r100.top + r100.bottom) / 2};
  auto paint = [&](const THtmlRect& view) {
    t.canvas.drawn.clear();
    t.doc->Render(t.canvas, view, {view.left, view.top});
    return t.canvas.drawn;
  };
  const std::vector<std::string> in_band = paint(band);
  auto has = [&](const std::string& word) {
    return std::any_of(in_band.begin(), in_band.end(),
                       [&](const std::string& line) { return line.find("\"" + word + "\"") != std::string::npos; });
  };
  EXPECT_TRUE(has("r40"));
  EXPECT_TRUE(has("r70"));
  EXPECT_TRUE(has("r100"));
  EXPECT_FALSE(has("r38"));
  EXPECT_FALSE(has("r102"));
  EXPECT_FALSE(has("r0"));
  EXPECT_FALSE(has("r299"));
  // The spanning cell's green reaches into the band.
  EXPECT_TRUE(std::any_of(in_band.begin(), in_band.end(),
                          [](const std::string& line) { return line.rfind("fill", 0) == 0 && line.find("00FF00") != std::string::npos; }));
  // Its words and frames are those the whole page's paint draws (fills are cut to the view).
  const std::vector<std::string> whole = paint(t.page);
  for (const std::string& line : in_band) {
    if (line.rfind("fill", 0) == 0) continue;
    EXPECT_NE(std::find(whole.begin(), whole.end(), line), whole.end()) << line;
  }
}

// A row that a cell from above spans into takes one column more than its own cells: every
// cell gets a place of its own, shows its text and overlaps no other cell.
TEST(HtmlTableLayout, RowsBesideASpanFromAboveKeepAllTheirCells) {
  struct Case {
    const char* name;
    std::string html;
    int32_t columns;
  };
  const Case cases[] = {
      {"two rows", "<TABLE BORDER=1><TR><TD ROWSPAN=2>AAAA<TD>BBBB<TR><TD>CCCC<TD>DDDD</TABLE>", 3},
      // An invoice: each position spans its article's two lines.
      {"invoice",
       "<TABLE BORDER=1><TR><TH>Pos<TH>Artikel<TH>Betrag"
       "<TR><TD ROWSPAN=2>1<TD>Schraube<TD>12,00<TR><TD>Nr.4711<TD>100St.<TD>je0,12"
       "<TR><TD ROWSPAN=2>2<TD>Mutter<TD>3,00<TR><TD>Nr.4712<TD>50St.<TD>je0,06</TABLE>",
       4},
      {"spans into the foot", "<TABLE><TFOOT><TR><TD>f1<TD>f2</TFOOT><TBODY><TR><TD ROWSPAN=2>b1<TD>b2</TBODY></TABLE>", 3},
      {"two spans", "<TABLE><TR><TD ROWSPAN=3>s1<TD ROWSPAN=2>s2<TD>x<TR><TD>y<TD>z<TR><TD>u<TD>v<TD>w</TABLE>", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t(c.html, 600);
    ASSERT_NE(t.table, nullptr);
    EXPECT_EQ(t.table->ColCount, c.columns);
    const std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = t.Cells();
    const std::vector<std::string> painted = t.PaintedWords();
    for (size_t i = 0; i < cells.size(); ++i) {
      const TIpHtmlNodeTableHeaderOrCell& cell = *cells[i];
      ASSERT_FALSE(cell.ElementQueue.empty());
      const std::string word(cell.ElementQueue[0]->Text);
      SCOPED_TRACE(word);
      EXPECT_FALSE(cell.PadRect.IsEmpty());
      EXPECT_TRUE(Inside(t.WordBox(word), cell.PadRect));
      EXPECT_NE(std::find(painted.begin(), painted.end(), word), painted.end());
      for (size_t k = 0; k < i; ++k) EXPECT_FALSE(Overlap(cell.PadRect, cells[k]->PadRect)) << std::string(cells[k]->ElementQueue[0]->Text);
    }
  }
  // DDDD stands right of CCCC, on its line, and the spanning cell reaches down beside both.
  Table t("<TABLE BORDER=1><TR><TD ROWSPAN=2>AAAA<TD>BBBB<TR><TD>CCCC<TD>DDDD</TABLE>", 600);
  const THtmlRect c = t.WordBox("CCCC"), d = t.WordBox("DDDD");
  EXPECT_EQ(d.top, c.top);
  EXPECT_GT(d.left, c.right);
  const std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = t.Cells();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0]->PadRect.bottom, cells[3]->PadRect.bottom);
  EXPECT_EQ(cells[2]->PadRect.left, cells[1]->PadRect.left);
}

// Columns stay bounded at 1000: a row beside a span from above fills the 1000th column, and
// a cell that would need a 1001st is left out.
TEST(HtmlTableLayout, ASpanFromAboveWidensTheTableUpToTheColumnBound) {
  auto row = [](int cells, const std::string& prefix) {
    std::string html = "<TR>";
    for (int i = 0; i < cells; ++i) html += "<TD>" + prefix + std::to_string(i);
    return html;
  };
  {
    Table t("<TABLE CELLSPACING=0 CELLPADDING=0><TR><TD ROWSPAN=2>s" + row(998, "a").substr(4) + row(999, "b") + "</TABLE>",
            100000);
    ASSERT_NE(t.table, nullptr);
    EXPECT_EQ(t.table->ColCount, 1000);
    const THtmlRect last = t.WordBox("b998"), above = t.WordBox("a997");
    EXPECT_FALSE(last.IsEmpty());
    EXPECT_GE(last.left, above.right);
  }
  {
    Table t("<TABLE CELLSPACING=0 CELLPADDING=0><TR><TD ROWSPAN=2>s" + row(999, "a").substr(4) + row(1000, "b") + "</TABLE>",
            100000);
    ASSERT_NE(t.table, nullptr);
    EXPECT_EQ(t.table->ColCount, 1000);
    EXPECT_FALSE(t.WordBox("b998").IsEmpty());
    EXPECT_TRUE(t.WordBox("b999").IsEmpty());
    const std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = t.Cells();
    EXPECT_TRUE(cells.back()->PadRect.IsEmpty());
  }
}
