// The text selection on a laid-out page with fixed metrics: which words a drag between two
// page points highlights, and that the copied text holds those same words.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/html/fixed_page.h"

namespace {

using Strings = std::vector<std::string>;

struct Page : html_test::FixedPage {
  explicit Page(std::string_view html, int32_t margin = 0) : FixedPage(html) {
    doc->MarginWidth = doc->MarginHeight = margin;
    Layout(kWidth);
  }
  static constexpr int32_t kWidth = 300, kHeight = 200;
  // Selects from `start` to `end` and paints the page; gives the inverted boxes.
  Strings Highlight(THtmlPoint start, THtmlPoint end) {
    doc->SetSelection(start, end);
    canvas.drawn.clear();
    doc->Render(canvas, {0, 0, kWidth, kHeight}, {0, 0});
    Strings inverted;
    for (const std::string& line : canvas.drawn) {
      if (line.rfind("invert ", 0) == 0) inverted.push_back(line.substr(7));
    }
    return inverted;
  }
  // The words of the last highlight, in order (blanks left out).
  Strings HighlightedWords() const {
    Strings words;
    size_t next = 0;
    Strings inverted;
    for (const std::string& line : canvas.drawn) {
      if (line.rfind("invert ", 0) == 0) inverted.push_back(line.substr(7));
    }
    for (const TIpHtml::RectRecord& record : doc->RectList) {
      if (next < inverted.size() && Text(record.box) == inverted[next]) {
        ++next;
        if (record.place % 2 == 0) words.push_back(record.element->Text.str());
      }
    }
    EXPECT_EQ(next, inverted.size());
    return words;
  }
  std::string Copied() const {
    std::string text;
    doc->HtmlNode->AppendSelection(text);
    return text;
  }
  // The boxes of the words; " " stands for the blank behind the word before it.
  Strings Boxes(const Strings& words) const {
    Strings boxes;
    THtmlRect word_box;
    for (const std::string& word : words) {
      if (word == " ") {
        boxes.push_back(Text({word_box.right, word_box.top, word_box.right + TFixedCanvas::kBlank, word_box.bottom}));
        continue;
      }
      word_box = WordBox(word);
      EXPECT_FALSE(word_box.IsZero()) << word;
      boxes.push_back(Text(word_box));
    }
    return boxes;
  }
  // A point inside a word's box, `dx` pixels from its left edge.
  THtmlPoint In(const std::string& word, int32_t dx = 2) const {
    THtmlRect box = WordBox(word);
    EXPECT_FALSE(box.IsZero()) << word;
    return {box.left + dx, box.top + 5};
  }
  static std::string Text(const THtmlRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
};

Strings Words(const std::string& text) {
  std::istringstream in(text);
  Strings words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const std::string kCells =
    "<table border=1><tr><td>eins zwei drei<br>vier<br>fuenf<td>links<br>mitte<br>rechts</table>";

}  // namespace

// A drag inside a table cell below a paragraph (the table in the BODY, in a quote, in a
// cell of an outer table) highlights the words of that cell from the one under the start
// to the one under the end; the copy holds the same words. The paragraph, the cell beside
// (its middle line lies between the two points) and the text below stay out.
TEST(HtmlSelection, ADragInsideACellSelectsInThatCellOnly) {
  const char* const around[][2] = {
      {"<p>Oben steht ein Absatz</p>", "<p>Unten</p>"},
      {"<p>Oben steht ein Absatz</p><blockquote>", "</blockquote><p>Unten</p>"},
      {"<p>Oben steht ein Absatz</p><table border=1><tr><td>aussen<br>", "</table><p>Unten</p>"},
  };
  for (const auto& [before, after] : around) {
    SCOPED_TRACE(before);
    Page p(before + kCells + after);
    const Strings selected = p.Boxes({"zwei", " ", "drei", "vier", "fuenf"});
    EXPECT_EQ(p.Highlight(p.In("zwei"), p.In("fuenf")), selected);
    EXPECT_EQ(p.Copied(), "zwei drei\r\nvier\r\nfuenf\r\n");
    EXPECT_EQ(p.Highlight(p.In("fuenf"), p.In("zwei")), selected);
  }
}

// A selection whose points lie in different blocks stays in the block of its start point;
// the copy too.
TEST(HtmlSelection, ASelectionStaysInTheBlockWhereItStarts) {
  Page p("<p>Oben steht ein Absatz</p>" + kCells + "<p>Unten steht mehr</p>");
  // From the paragraph into a cell: the words of the paragraph it meets.
  EXPECT_EQ(p.Highlight(p.In("steht"), p.In("rechts", 30)), p.Boxes({"steht", " ", "ein", " ", "Absatz"}));
  EXPECT_EQ(p.Copied(), "steht ein Absatz");
  // From a cell below the table: the rest of the cell.
  EXPECT_EQ(p.Highlight(p.In("vier"), p.In("mehr")), p.Boxes({"vier", "fuenf"}));
  EXPECT_EQ(p.Copied(), "vier\r\nfuenf\r\n");
  // From above the table to below it: the paragraph, every cell and the text below.
  p.Highlight(p.In("ein"), p.In("mehr"));
  EXPECT_EQ(p.HighlightedWords(), (Strings{"ein", "Absatz", "eins", "zwei", "drei", "vier", "fuenf", "links", "mitte",
                                           "rechts", "Unten", "steht", "mehr"}));
  EXPECT_EQ(p.Copied(), "ein Absatz\r\neins zwei drei\r\nvier\r\nfuenf\tlinks\r\nmitte\r\nrechts\r\nUnten steht mehr");
}

// A drag that starts beside the text (in the page margin left of the lines, above them,
// right of them, below the last line) highlights the words it passes, as one that starts
// on the text does; the copy holds the same words.
TEST(HtmlSelection, ADragFromBesideTheTextSelectsTheLinesItPasses) {
  Page p("<p>erste Zeile hier<br>zweite Reihe da<br>dritte Linie</p>", 10);
  const THtmlRect first = p.WordBox("erste"), hier = p.WordBox("hier");
  ASSERT_EQ(first.left, 10);
  const THtmlPoint starts[] = {
      {first.left - 1, first.top + 5},  // one pixel left of the first word
      {2, first.top + 2},               // far in the margin
      {first.left + 20, 3},             // above the first line
  };
  for (THtmlPoint start : starts) {
    SCOPED_TRACE(std::to_string(start.x) + "," + std::to_string(start.y));
    EXPECT_EQ(p.Highlight(start, p.In("Reihe")), p.Boxes({"erste", " ", "Zeile", " ", "hier", "zweite", " ", "Reihe"}));
    EXPECT_EQ(p.Copied(), "erste Zeile hier\r\nzweite Reihe");
  }
  // From below the last line up into the margin left of the first line: every line.
  EXPECT_EQ(p.Highlight({first.left + 10, Page::kHeight - 20}, {2, first.top + 5}),
            p.Boxes({"erste", " ", "Zeile", " ", "hier", "zweite", " ", "Reihe", " ", "da", "dritte", " ", "Linie"}));
  EXPECT_EQ(p.Copied(), "erste Zeile hier\r\nzweite Reihe da\r\ndritte Linie");
  // From right of the first line, in the margin, down into the third line.
  EXPECT_EQ(p.Highlight({Page::kWidth - 5, hier.top + 5}, p.In("dritte")),
            p.Boxes({"zweite", " ", "Reihe", " ", "da", "dritte"}));
  EXPECT_EQ(p.Copied(), "zweite Reihe da\r\ndritte");
}

// A drag over a page of tables from its top-left corner to its bottom-right one takes
// every cell; the copy gives a row's cells on one line, apart by tabs.
TEST(HtmlSelection, ADragOverAPageOfTablesTakesEveryCell) {
  Page p("<table border=1><tr><td>AAAA<td>BBBB<tr><td>CCCC<td>DDDD</table>"
         "<table><caption>Titel</caption><tr><th>Pos<th>Text</table>",
         10);
  p.Highlight({1, 1}, {Page::kWidth - 2, Page::kHeight - 2});
  EXPECT_EQ(p.HighlightedWords(), (Strings{"AAAA", "BBBB", "CCCC", "DDDD", "Pos", "Text", "Titel"}));
  EXPECT_EQ(p.Copied(), "AAAA\tBBBB\r\nCCCC\tDDDD\r\nTitel\r\nPos\tText\r\n");
}

// On pages of paragraphs, quotes, lists, tables and floats, every drag between two points
// of a grid over the page highlights exactly the words that the copy holds.
TEST(HtmlSelection, TheHighlightAndTheCopyAlwaysHoldTheSameWords) {
  const char* const pages[] = {
      "<p>Oben steht ein Absatz</p><table border=1><tr><td>eins zwei drei<br>vier<td>links<br>mitte<br>rechts"
      "<tr><td colspan=2>breit unten</table><p>Unten steht mehr Text</p>",
      "<p>Vorne</p><blockquote>Zitat eins<table cellspacing=0><tr><td>a1 a2<td>b1<br>b2</table>Zitat zwei"
      "</blockquote><ul><li>Punkt eins<li>Punkt zwei</ul>",
      "<table align=left border=1><tr><td>links fliesst<br>der Kasten</table>Text daneben laeuft weiter und weiter "
      "ueber mehrere Zeilen hinweg bis unter den Kasten und noch weiter",
      "<table border=1><tr><td>aussen<table border=1><tr><td>innen eins<td>innen zwei</table>noch aussen"
      "<td>rechts</table>Schluss",
      "<ul><li>Punkt eins<table border=1><tr><td>in der Liste<td>rechts</table>nach der Tabelle<li>Punkt zwei"
      "<ul><li>tiefer<table><tr><td>ganz innen</table></ul></ul>Ende",
  };
  for (const char* html : pages) {
    SCOPED_TRACE(html);
    Page p(html, 10);
    for (int32_t sy = 0; sy < Page::kHeight; sy += 19) {
      for (int32_t sx = 0; sx < Page::kWidth; sx += 23) {
        for (int32_t ey = 0; ey < Page::kHeight; ey += 19) {
          for (int32_t ex = 0; ex < Page::kWidth; ex += 23) {
            p.Highlight({sx, sy}, {ex, ey});
            const Strings highlighted = p.HighlightedWords();
            const Strings copied = Words(p.Copied());
            if (highlighted != copied) {
              ADD_FAILURE() << sx << "," << sy << " - " << ex << "," << ey << ": highlighted "
                            << testing::PrintToString(highlighted) << ", copied " << testing::PrintToString(copied);
              return;
            }
          }
        }
      }
    }
  }
}

// A table inside a list item is the item's text where it stands: a drag from beside the
// bullet that ends inside the table stays before it, and one over the whole page copies its
// cells once, after the item's first words.
TEST(HtmlSelection, ATableInAListItemIsCopiedOnceWhereItStands) {
  Page p("<ul><li>Punkt eins<table border=1><tr><td>in der Liste<td>rechts</table>nach der Tabelle</ul>Ende", 10);
  EXPECT_EQ(p.Highlight({1, p.In("Punkt").y}, p.In("Liste")), p.Boxes({"Punkt", " ", "eins"}));
  EXPECT_EQ(p.Copied(), "Punkt eins");
  p.Highlight({1, 1}, {Page::kWidth - 2, Page::kHeight - 2});
  EXPECT_EQ(p.HighlightedWords(), (Strings{"Punkt", "eins", "in", "der", "Liste", "rechts", "nach", "der", "Tabelle", "Ende"}));
  EXPECT_EQ(p.Copied(), "Punkt eins\r\nin der Liste\trechts\r\nnach der Tabelle\r\nEnde");
}

// The copy breaks its lines where the page's lines break: a picture in a line, a raised
// word and a float beside the line leave the words round them on one line.
TEST(HtmlSelection, TheCopyBreaksLinesWhereThePageDoes) {
  Page p("<p>vorne <img width=20 height=40> Bild und<sup>hoch</sup> fertig<br>"
         "zweite <img align=right width=30 height=60>Zeile mit vielen Worten bis zum Umbruch am Rand der Seite</p>", 10);
  p.Highlight({1, 1}, {Page::kWidth - 2, Page::kHeight - 2});
  ASSERT_LT(p.WordBox("hoch").top, p.WordBox("und").top);
  ASSERT_GT(p.WordBox("Rand").top, p.WordBox("Zeile").top);
  EXPECT_EQ(p.Copied(), "vorne  Bild undhoch fertig\r\nzweite Zeile mit vielen Worten bis zum Umbruch am \r\nRand der Seite");
}
