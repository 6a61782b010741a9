// Hostile pages (tests/html/hostile_shapes.h) parsed, laid out at 800 pixels and painted
// with fixed metrics: the results stay sane. How long they take and how much memory they
// need is the benchmark's (tools/bench/html-hostile), not these tests'.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/fixed_canvas.h"
#include "tests/html/hostile_shapes.h"
#include "tests/html/html_test_support.h"

namespace {

// The size handed to hostile::Page for each shape. The minimum counts and the numbered words
// looked for below rest on it, so a smaller value can fail these tests with the layout unchanged.
constexpr size_t kPageBytes = 40000;

// The constructor does all the work: a Laid is already parsed, laid out and painted, and tests
// only read it. The nodes that All returns belong to `doc`, so the Laid must outlive their use.
struct Laid {
  std::unique_ptr<TIpHtml> doc;
  TFixedCanvas canvas;
  THtmlRect page;

  explicit Laid(std::string_view html, int32_t width = 800) : doc(html_test::Parse(html)) {
    // As in the viewer: every picture is the default one.
    doc->OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
        [](TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*& picture) { picture = nullptr; });
    // The picture handler has to be set before this call, because layout already asks for pictures
    // to size their boxes.
    doc->Layout(canvas, width, page);
    // Only the top 600 rows are painted. Checks on `drawn` must keep to that view, while checks on
    // boxes may cover the whole page.
    doc->Render(canvas, {0, 0, width, 600}, {0, 0});
  }
  // Collects nodes in the order EnumChildren visits them. The dynamic_cast also accepts derived
  // classes, so asking for TIpHtmlNodeBlock gathers every kind of block.
  template <class Node>
  std::vector<Node*> All() const {
    std::vector<Node*> found;
    doc->HtmlNode->EnumChildren(
        [&](TIpHtmlNode* node, void*) {
          if (auto* wanted = dynamic_cast<Node*>(node)) found.push_back(wanted);
        },
        nullptr);
    return found;
  }
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (TIpHtmlNodeBlock* block : All<TIpHtmlNodeBlock>()) {
      for (TIpHtmlElement* e : block->ElementQueue) {
        // A word with an empty box was parsed but given no place, so it is left out together with
        // elements that carry a BlankCount. Finding a word in the result therefore shows that
        // layout placed it.
        if (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount == 0 && !e->Box.IsEmpty()) words.push_back(e->Text.str());
      }
    }
    return words;
  }
};

// Each cell climbs its parents to the nearest TABLE and is kept if that is `table`. The order is
// that of the enumeration, which the tests rely on when they compare a cell with the one before
// it.
std::vector<TIpHtmlNodeTableHeaderOrCell*> CellsOf(TIpHtmlNodeTABLE& table) {
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells;
  table.EnumChildren(
      [&](TIpHtmlNode* node, void*) {
        auto* cell = dynamic_cast<TIpHtmlNodeTableHeaderOrCell*>(node);
        // Only this table's own cells, not those of tables inside them.
        for (TIpHtmlNode* p = cell != nullptr ? cell->Parent : nullptr; p != nullptr; p = p->Parent) {
          if (auto* owner = dynamic_cast<TIpHtmlNodeTABLE*>(p)) {
            if (owner == &table) cells.push_back(cell);
            // Ends at the nearest table even when it is another one; climbing further would count
            // a nested table's cell for the outer table too.
            break;
          }
        }
      },
      nullptr);
  return cells;
}

// Counts the ancestors, so a node without a parent has depth 0.
int Depth(TIpHtmlNode* node) {
  int depth = 0;
  for (TIpHtmlNode* p = node->Parent; p != nullptr; p = p->Parent) ++depth;
  return depth;
}

}  // namespace

TEST(HtmlHostile, SpansAtTheIntegerLimitsGiveSmallGrids) {
  Laid laid(hostile::Page("span-limits", kPageBytes));
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  // Without this an empty list would pass, as the loop would check nothing.
  ASSERT_GT(tables.size(), 100u);
  for (TIpHtmlNodeTABLE* table : tables) {
    // COLSPAN 2147483647 stops at 1000 columns, ROWSPAN at the table's own two rows.
    EXPECT_LE(table->ColCount, 1001);
    EXPECT_GE(table->ColCount, 2);
    // Columns are kept as runs, so a span of a thousand columns costs a few entries and not one
    // for each column.
    EXPECT_LE(table->Columns.RunCount(), 8);
    // A line of text is 13 high on this canvas: two rows stay well below 100, whereas eight would
    // take 104.
    EXPECT_LT(table->BorderRect.Height(), 100);
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(*table)) {
      EXPECT_GE(cell->Colspan, 1);
      EXPECT_LE(cell->Colspan, kMaxHtmlColSpan);
      EXPECT_GE(cell->Rowspan, 1);
      EXPECT_LE(cell->Rowspan, kMaxHtmlRowSpan);
      // A cell that found no free column keeps an empty PadRect and has no bottom edge to compare.
      if (!cell->PadRect.IsEmpty()) {
        EXPECT_LE(cell->PadRect.bottom, table->BorderRect.bottom);
      }
    }
  }
}

TEST(HtmlHostile, AWideRowAboveManyNarrowOnesPlacesEveryCell) {
  Laid laid(hostile::Page("wide-then-tall", kPageBytes));
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->ColCount, 1000);
  EXPECT_LE(tables[0]->Columns.RunCount(), 4);
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = CellsOf(*tables[0]);
  ASSERT_GT(cells.size(), 1000u);
  for (size_t i = 1; i < cells.size(); ++i) {
    ASSERT_FALSE(cells[i]->PadRect.IsEmpty()) << i;
    // Each cell starts lower than the one before, so no two cells share a row.
    EXPECT_GT(cells[i]->PadRect.top, cells[i - 1]->PadRect.top) << i;
  }
  // The last number is placed: every row made it.
  std::vector<std::string> words = laid.Words();
  EXPECT_EQ(std::count(words.begin(), words.end(), "wide"), 1);
  EXPECT_NE(std::find(words.begin(), words.end(), "01000"), words.end());
}

TEST(HtmlHostile, AWallOfRowSpansCoversTheRowsBelow) {
  Laid laid(hostile::Page("rowspan-wall", kPageBytes));
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  TIpHtmlNodeTABLE& table = *tables[0];
  EXPECT_EQ(table.ColCount, 1000);
  // The wall's cells are laid out in the first row; the rows below have no free column.
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = CellsOf(table);
  // Guarantees cells on both sides of the fixed split at index 1000 and keeps the first loop
  // inside the vector.
  ASSERT_GT(cells.size(), 1000u);
  for (size_t i = 0; i < 1000; ++i) EXPECT_FALSE(cells[i]->PadRect.IsEmpty()) << i;
  for (size_t i = 1000; i < cells.size(); ++i) EXPECT_TRUE(cells[i]->PadRect.IsEmpty()) << i;
  EXPECT_LT(table.BorderRect.Height(), 100);
}

TEST(HtmlHostile, CellsSpanningTheWholeTableKeepItNarrowOfRuns) {
  Laid laid(hostile::Page("spanning-rows", kPageBytes));
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->ColCount, 1000);
  EXPECT_LE(tables[0]->Columns.RunCount(), 4);
  std::vector<std::string> words = laid.Words();
  EXPECT_NE(std::find(words.begin(), words.end(), "00100"), words.end());
}

TEST(HtmlHostile, ManyCellsAreAllPlacedOnTheirGrid) {
  Laid laid(hostile::Page("many-cells", kPageBytes));
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->ColCount, 100);
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = CellsOf(*tables[0]);
  ASSERT_GT(cells.size(), 3000u);
  for (size_t i = 0; i < cells.size(); ++i) {
    ASSERT_FALSE(cells[i]->PadRect.IsEmpty()) << i;
    // With 100 columns, i % 100 is the column. Cell 101 is compared with cell 100 beside it, but
    // cell 100 opens a new row and is not compared with cell 99.
    if (i % 100 != 0) {
      EXPECT_EQ(cells[i]->PadRect.top, cells[i - 1]->PadRect.top) << i;
      EXPECT_GT(cells[i]->PadRect.left, cells[i - 1]->PadRect.left) << i;
    }
  }
}

TEST(HtmlHostile, EveryCellKeepsItsOwnColour) {
  Laid laid(hostile::Page("many-colours", kPageBytes));
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = CellsOf(*tables[0]);
  ASSERT_GT(cells.size(), 1000u);
  // The first row's cells in the view are painted, each in its own colour.
  std::set<std::string> fills;
  size_t shown = 0;
  for (size_t c = 0; c < 100; ++c) {
    const THtmlRect& r = cells[c]->PadRect;
    // Cells that reach past the right edge of the 800 pixel view may not be painted, so they are
    // not counted.
    if (r.right > 800) continue;
    ++shown;
    // Built exactly as TFixedCanvas writes a fill. The closing blank keeps a bottom of 13 from
    // matching 130, and what follows it on the line is the colour.
    std::string at = "fill " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                     "," + std::to_string(r.bottom) + " ";
    for (const std::string& line : laid.canvas.drawn) {
      if (line.rfind(at, 0) == 0) fills.insert(line.substr(at.size()));
    }
  }
  // Keeps the next comparison from passing with nothing shown and nothing filled.
  EXPECT_GT(shown, 20u);
  // The set drops duplicates, so two cells of one colour, or a cell that was not filled, leave
  // fewer entries than `shown`.
  EXPECT_EQ(fills.size(), shown);
  // A fill with colour -1 is recorded as "none" and would otherwise pass as one more colour.
  EXPECT_EQ(fills.count("none"), 0u);
}

TEST(HtmlHostile, DeepNestingStopsAtTheLimitAndKeepsTheText) {
  Laid laid(hostile::Page("deep-nesting", kPageBytes));
  int deepest = 0;
  laid.doc->HtmlNode->EnumChildren([&](TIpHtmlNode* node, void*) { deepest = std::max(deepest, Depth(node)); },
                                    nullptr);
  // A table opens four nodes (TABLE, TBODY, TR, TD) for each element the parser counts.
  EXPECT_LE(deepest, TIpHtml::kMaxNesting * 4 + 4);
  std::vector<std::string> words = laid.Words();
  EXPECT_GE(std::count(words.begin(), words.end(), "tief"), 5);
  EXPECT_NE(std::find(words.begin(), words.end(), "00000"), words.end());
}

TEST(HtmlHostile, HugeAttributeValuesAreClamped) {
  Laid laid(hostile::Page("huge-attributes", kPageBytes));
  for (TIpHtmlNodeTABLE* table : laid.All<TIpHtmlNodeTABLE>()) {
    EXPECT_LE(table->Border(), kMaxHtmlPixels);
    EXPECT_LE(table->CellSpacing(), kMaxHtmlPixels);
    EXPECT_LE(table->CellPadding(), kMaxHtmlPixels);
    // A sum that wrapped past 32 bits would typically show up as a negative width.
    EXPECT_GE(table->CalcTableWidth, 0);
  }
  for (TIpHtmlNodeHR* rule : laid.All<TIpHtmlNodeHR>()) EXPECT_LE(rule->GetDimensions(800).cx, kMaxHtmlPixels * 100);
  // The page stays within what 32-bit coordinates hold, laid out and painted.
  EXPECT_GT(laid.page.bottom, 0);
  EXPECT_GT(laid.page.right, 0);
  EXPECT_FALSE(laid.canvas.drawn.empty());
}

TEST(HtmlHostile, ListNumbersStopAtTheLargestInteger) {
  Laid laid(hostile::Page("list-items", kPageBytes));
  std::vector<std::string> words = laid.Words();
  ASSERT_GT(words.size(), 100u);
  EXPECT_EQ(words[0], "2147483640.");
  EXPECT_NE(std::find(words.begin(), words.end(), "2147483646."), words.end());
  // Eight numbers up to the largest; every later item keeps it.
  const long items = static_cast<long>(laid.All<TIpHtmlNodeLI>().size());
  // The items from 2147483640 to 2147483646 take seven numbers below the largest. In a list of 100
  // items, the other 93 would all show 2147483647.
  EXPECT_EQ(std::count(words.begin(), words.end(), "2147483647."), items - 7);
  // Ten digits and the full stop make 11 characters, so this counts the markers: one for each
  // item, none lost or doubled.
  EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const std::string& w) { return w.size() == 11 && w.back() == '.'; }),
            items);
}

TEST(HtmlHostile, EveryOptionOfALongListIsKept) {
  std::string page = hostile::Page("select-options", kPageBytes);
  Laid laid(page);
  std::vector<TIpHtmlNodeSELECT*> selects = laid.All<TIpHtmlNodeSELECT>();
  ASSERT_EQ(selects.size(), 1u);
  size_t options = 0;
  // Counts the opening tags in the source text. A closing tag does not match, because its "<" is
  // followed by a slash.
  for (size_t at = page.find("<option"); at != std::string::npos; at = page.find("<option", at + 1)) ++options;
  // Compares with all direct children of the SELECT, so the page may put nothing but options
  // there.
  EXPECT_EQ(static_cast<size_t>(selects[0]->ChildCount()), options);
}

TEST(HtmlHostile, EveryShapeLaysOutAndPaints) {
  for (const hostile::Shape& shape : hostile::Shapes()) {
    if (shape.mail) continue;
    // Names the shape in each failure message, since all shapes run through the same checks.
    SCOPED_TRACE(shape.name);
    Laid laid(hostile::Page(shape.name, kPageBytes));
    // A missing body ends the whole test here, leaving later shapes unchecked; the two checks
    // below let the loop go on.
    ASSERT_NE(laid.doc->Body, nullptr);
    EXPECT_GT(laid.page.bottom, 0);
    EXPECT_FALSE(laid.canvas.drawn.empty());
  }
}

TEST(HtmlTableLayout, AColumnIsNeverNarrowerThanNothing) {
  // The spanning cell's proportional shares round up (1.5 to 2 each) past the room left;
  // the empty column's request then finds less than nothing.
  Laid laid(
      "<TABLE WIDTH=15 CELLSPACING=0 CELLPADDING=0><TR><TD>a<TD>a<TD>"
      "<TR><TD COLSPAN=2 WIDTH=100%><TD WIDTH=50%></TABLE>",
      300);
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  // Each "a" is 6 wide, which leaves 3 of the 15 pixels. Half of that, 1.5, rounds up to 2, so
  // both columns become 8. Together they take 16, one more than there is, and the third column
  // stops at 0 instead of -1.
  EXPECT_EQ(tables[0]->Columns.Values(&THtmlColumnRuns::Run::width), (std::vector<int32_t>{8, 8, 0}));
  for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(*tables[0])) EXPECT_GE(cell->PadRect.Width(), 0);
}

TEST(HtmlTableLayout, ARowSpanPastTheLastRowEndsWithTheTable) {
  // Four lines in a cell spanning five rows of a table that has one: the table holds them.
  Laid laid("<TABLE><TR><TD ROWSPAN=5>a<BR>b<BR>c<BR>d<TD>x</TABLE>after", 300);
  std::vector<TIpHtmlNodeTABLE*> tables = laid.All<TIpHtmlNodeTABLE>();
  ASSERT_EQ(tables.size(), 1u);
  std::vector<TIpHtmlNodeTableHeaderOrCell*> cells = CellsOf(*tables[0]);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_LE(cells[0]->PadRect.bottom, tables[0]->BorderRect.bottom);
  EXPECT_EQ(cells[1]->PadRect.bottom, cells[0]->PadRect.bottom);  // the row's cells end together
  // Four lines of 13 need 52 pixels, which the single row must provide because the other four
  // spanned rows do not exist.
  EXPECT_GE(tables[0]->BorderRect.Height(), 4 * 13);
}
