// Block layout with fixed metrics (characters 6 pixels, blanks 3, "-" 4, lines 13 high
// with ascent 10): line breaking, breaks, floats, clears, indents, alignment, widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "html/html_node_classes.h"
#include "tests/html/fixed_page.h"
#include "tests/html/html_test_support.h"

namespace {

// An inline object of a fixed size (a picture stands in).
class TBox : public TIpHtmlNodeAlignInline {
 public:
  TBox(TIpHtmlNode* parent, THtmlSize size, TIpHtmlImageAlign align) : TIpHtmlNodeAlignInline(parent), size_(size) {
    SetAlign(align);
  }
  void Draw(TIpHtmlNodeBlock&) override { ++draws; }
  THtmlSize GetDimensions(int32_t) override {
    if (fail) throw Exception("no room");
    return size_;
  }
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override { min = max = size_.cx; }
  bool fail = false;
  int draws = 0;

 private:
  THtmlSize size_;
};

struct Page : html_test::FixedPage {
  using FixedPage::FixedPage;
  // The words of the BODY's queue with their boxes: "text@left,top,right,bottom".
  std::vector<std::string> Words() const {
    std::vector<std::string> out;
    for (TIpHtmlElement* e : doc->Body->ElementQueue) {
      if (e->Kind != TIpHtmlElementKind::ekWord || e->BlankCount > 0) continue;
      out.push_back(e->Text.str() + "@" + std::to_string(e->Box.left) + "," + std::to_string(e->Box.top) + "," +
                    std::to_string(e->Box.right) + "," + std::to_string(e->Box.bottom));
    }
    return out;
  }
};

using W = std::vector<std::string>;

}  // namespace

TEST(HtmlLayout, WordsWrapAtTheWidth) {
  Page p("<BODY>aaaa bbbb cccc");
  p.Layout(60);
  EXPECT_EQ(p.Words(), (W{"aaaa@0,0,24,13", "bbbb@27,0,51,13", "cccc@0,13,24,26"}));
  EXPECT_EQ(p.page, (THtmlRect{0, 0, 60, 26}));
  p.doc->MarginWidth = p.doc->MarginHeight = 10;
  p.Layout(20);  // narrower than the widest run (a blank and a word): the page grows to it
  EXPECT_EQ(p.page, (THtmlRect{10, 10, 47, 59}));
}

TEST(HtmlLayout, EveryLinePlacesAtLeastOneElement) {
  for (int32_t width : {0, 1, 10}) {
    Page p("<BODY>aaaa bbbb<BR>cccc");
    p.doc->Body->SetProps(p.doc->DefaultProps());
    p.doc->Target = &p.canvas;
    p.doc->SetDefaultProps();
    p.doc->Body->Layout(p.doc->DefaultProps(), {0, 0, width, INT32_MAX});
    EXPECT_EQ(p.Words(), (W{"aaaa@0,0,24,13", "bbbb@0,13,24,26", "cccc@0,26,24,39"})) << width;
  }
}

TEST(HtmlLayout, SoftAndHardBreaks) {
  using K = TIpHtmlElementKind;
  struct Case {
    std::vector<K> breaks;
    int32_t b_top;
  } cases[] = {
      {{K::ekSoftBreak, K::ekSoftBreak}, 13},  // one line break, no empty line
      {{K::ekHardBreak, K::ekHardBreak}, 26},  // an empty line one font line high
      {{K::ekSoftBreak, K::ekHardBreak}, 23},  // an empty line as high as the ascent
  };
  for (const Case& c : cases) {
    Page p("<BODY>a b");
    TIpHtml& doc = *p.doc;
    doc.Body->SetProps(doc.DefaultProps());
    doc.Body->Enqueue();
    auto& queue = doc.Body->ElementQueue;
    ASSERT_EQ(queue.size(), 2u);
    TIpHtmlElement* a = queue[0];
    TIpHtmlElement* b = queue[1];
    a->TrailingBlank = TIpHtmlTrailingBlank::tbNone;  // the breaks take the blank's place
    queue = {a};
    for (K kind : c.breaks) queue.push_back(doc.SharedElement(kind));
    queue.push_back(b);
    p.Layout(200);
    EXPECT_EQ(b->Box.top, c.b_top);
  }
  Page paragraphs("<P>a<P>b");
  paragraphs.Layout(200);
  W words = paragraphs.Words();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].substr(words[1].find('@')), "@0," + std::to_string(std::stoi(words[0].substr(4)) + 33) + ",6," +
                                                     std::to_string(std::stoi(words[0].substr(4)) + 46));
}

// A line that ends at a break without having an ascent yet takes the font's ascent: an
// empty line, or one holding only a box that hangs from its top. A soft break directly
// after a wrap, a break or the block start adds no line.
TEST(HtmlLayout, ABreakLineWithoutAscentTakesTheFontsAscent) {
  using K = TIpHtmlElementKind;
  using A = TIpHtmlImageAlign;
  struct Case {
    const char* name;
    A align;
    std::vector<K> breaks;
    int32_t b_top;
  } cases[] = {
      {"top box, hard break", A::hiaTop, {K::ekHardBreak}, 50},
      {"top box, soft break", A::hiaTop, {K::ekSoftBreak}, 50},
      {"top box, clear", A::hiaTop, {K::ekClearBoth}, 50},
      {"top box, two soft breaks", A::hiaTop, {K::ekSoftBreak, K::ekSoftBreak}, 50},
      {"bottom box, soft break", A::hiaBottom, {K::ekSoftBreak}, 40},
      {"bottom box, hard break", A::hiaBottom, {K::ekHardBreak}, 40},
  };
  for (const Case& c : cases) {
    Page p("<BODY>b");
    TIpHtml& doc = *p.doc;
    auto* box = new (doc) TBox(doc.Body, {10, 40}, c.align);
    doc.Body->SetProps(doc.DefaultProps());
    doc.Body->Enqueue();
    auto& queue = doc.Body->ElementQueue;
    ASSERT_EQ(queue.size(), 2u);
    TIpHtmlElement* b = queue[0];
    queue = {box->Element};
    for (K kind : c.breaks) queue.push_back(doc.SharedElement(kind));
    queue.push_back(b);
    p.Layout(200);
    EXPECT_EQ(box->Element->Box.top, 0) << c.name;
    EXPECT_EQ(b->Box.top, c.b_top) << c.name;
  }
  // Soft breaks at the block start add nothing.
  Page p("<BODY>b");
  TIpHtml& doc = *p.doc;
  doc.Body->SetProps(doc.DefaultProps());
  doc.Body->Enqueue();
  TIpHtmlElement* b = doc.Body->ElementQueue[0];
  doc.Body->ElementQueue = {doc.SharedElement(K::ekSoftBreak), doc.SharedElement(K::ekSoftBreak), b};
  p.Layout(200);
  EXPECT_EQ(b->Box.top, 0);
}

// A float of no height narrows no line: a picture without SRC floating left with HSPACE
// leaves the lines of its block their whole width.
TEST(HtmlLayout, AFloatOfNoHeightLeavesTheLinesTheirWidth) {
  Page p("<BODY><IMG ALIGN=LEFT HSPACE=50>aaaa bbbb cccc dddd eeee<BR>ffff");
  p.Layout(100);
  EXPECT_EQ(p.Words(), (W{"aaaa@0,0,24,13", "bbbb@27,0,51,13", "cccc@54,0,78,13", "dddd@0,13,24,26",
                          "eeee@27,13,51,26", "ffff@0,26,24,39"}));
  Page right("<BODY>aaaa <IMG ALIGN=RIGHT HSPACE=45>bbbb cccc dddd eeee");
  right.Layout(100);
  EXPECT_EQ(right.Words(), (W{"aaaa@0,0,24,13", "bbbb@27,0,51,13", "cccc@54,0,78,13", "dddd@0,13,24,26",
                              "eeee@27,13,51,26"}));
}

TEST(HtmlLayout, LeadingBlanksTakeNoRoom) {
  // White space between paragraphs makes no line; an empty line stays one font line high.
  Page p("<P>a</P>\n<P>b</P>");
  p.Layout(200);
  Page q("<P>a</P><P>b</P>");
  q.Layout(200);
  EXPECT_EQ(p.Words(), q.Words());
  Page r("<BODY>a<BR> <BR>b");
  r.Layout(200);
  EXPECT_EQ(r.Words(), (W{"a@0,0,6,13", "b@0,26,6,39"}));

  // White space before the first word or object of a line, and around a float at a line's
  // start, changes nothing: indent boxes only move the line's start, and a float met there
  // is placed at once, beside the line.
  const struct {
    const char* spaced;
    const char* tight;
  } pairs[] = {
      {"<BODY><BLOCKQUOTE>\nquoted text</BLOCKQUOTE>", "<BODY><BLOCKQUOTE>quoted text</BLOCKQUOTE>"},
      {"<BODY><UL>\n<LI>item</UL>", "<BODY><UL><LI>item</UL>"},
      {"<BODY>a<BR>\n<IMG ALIGN=LEFT WIDTH=40 HEIGHT=40>\nb c", "<BODY>a<BR><IMG ALIGN=LEFT WIDTH=40 HEIGHT=40>b c"},
      {"<BODY><P>a</P>\n<IMG ALIGN=RIGHT WIDTH=40 HEIGHT=40>\n<P>b</P>", "<BODY><P>a</P><IMG ALIGN=RIGHT WIDTH=40 HEIGHT=40><P>b</P>"},
  };
  // The words and objects of the BODY's queue with their boxes.
  auto placed = [](const Page& page) {
    W out;
    for (TIpHtmlElement* e : page.doc->Body->ElementQueue) {
      if (e->Owner == nullptr || (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount > 0)) continue;
      const THtmlRect& b = e->Box;
      out.push_back((e->Kind == TIpHtmlElementKind::ekWord ? e->Text.str() : std::string("object")) + "@" +
                    std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                    std::to_string(b.bottom));
    }
    return out;
  };
  for (const auto& pair : pairs) {
    Page spaced(pair.spaced), tight(pair.tight);
    spaced.Layout(200);
    tight.Layout(200);
    EXPECT_EQ(placed(spaced), placed(tight)) << pair.spaced;
  }
  Page beside("<BODY>a<BR>\n<IMG ALIGN=LEFT WIDTH=40 HEIGHT=40>\nb c");
  beside.Layout(200);
  EXPECT_EQ(placed(beside), (W{"a@0,0,6,13", "object@0,13,40,53", "b@40,13,46,26", "c@49,13,55,26"}));
}

namespace {

// The hyphens a canvas has drawn since it was last asked.
W Hyphens(TFixedCanvas& canvas) {
  W hyphens;
  for (const std::string& line : canvas.drawn) {
    if (line.find(" \"-\" ") != std::string::npos) hyphens.push_back(line);
  }
  canvas.drawn.clear();
  return hyphens;
}

}  // namespace

TEST(HtmlLayout, SoftHyphenShowsOnlyAtALineEnd) {
  Page wide("<BODY>Zeilen&shy;umbruch");
  wide.Layout(300);
  EXPECT_EQ(wide.Words(), (W{"Zeilen@0,0,36,13", "umbruch@36,0,78,13"}));
  Page narrow("<BODY>Zeilen&shy;umbruch");
  narrow.Layout(50);
  EXPECT_EQ(narrow.Words(), (W{"Zeilen@0,0,36,13", "umbruch@0,13,42,26"}));
  narrow.doc->Render(narrow.canvas, {0, 0, 50, 50}, {0, 0});
  EXPECT_EQ(Hyphens(narrow.canvas), (W{"text 36,0 \"-\" Times New Roman 12"}));
  // Every line that wraps behind a soft hyphen shows its own; one inside a line shows none.
  Page lines("<BODY>aaaaa&shy;bbbbb ccccc&shy;ddddd e&shy;f");
  lines.Layout(40);
  lines.doc->Render(lines.canvas, {0, 0, 40, 100}, {0, 0});
  EXPECT_EQ(Hyphens(lines.canvas), (W{"text 30,0 \"-\" Times New Roman 12", "text 30,26 \"-\" Times New Roman 12"}));
  lines.doc->Render(lines.canvas, {0, 13, 40, 113}, {0, 0});  // scrolled down a line
  EXPECT_EQ(Hyphens(lines.canvas), (W{"text 30,13 \"-\" Times New Roman 12"}));
}

// A soft hyphen at the end of a text is a break opportunity before the next tag's text;
// one before a blank or at the end of the page shows nothing.
TEST(HtmlLayout, ASoftHyphenBeforeATagBreaksThere) {
  Page p("<BODY>Donau&shy;<I>dampfschiff</I>");
  p.Layout(60);
  const W words = p.Words();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "Donau@0,0,30,13");
  EXPECT_EQ(words.back(), "dampfschiff@0,13,66,26");
  p.doc->Render(p.canvas, {0, 0, 60, 50}, {0, 0});
  EXPECT_EQ(Hyphens(p.canvas), (W{"text 30,0 \"-\" Times New Roman 12"}));
  for (const char* quiet :
       {"<BODY>Donau&shy; dampfschiff", "<BODY>Donau&shy;<P>dampfschiff", "<BODY>Donau&shy;", "<BODY>Do&shy;<I>dampf</I>"}) {
    Page q(quiet);
    q.Layout(60);
    q.doc->Render(q.canvas, {0, 0, 60, 50}, {0, 0});
    EXPECT_EQ(Hyphens(q.canvas), W{}) << quiet;
  }
}

// A soft hyphen inside a line gives its width back as soon as the line goes on behind it:
// the line holds as much as it would without the hyphen.
TEST(HtmlLayout, SoftHyphensInsideALineTakeNoRoom) {
  const struct {
    const char* html;
    int32_t width;
    W words;
  } cases[] = {
      {"<BODY>ab&shy;cd efgh", 51, {"ab@0,0,12,13", "cd@12,0,24,13", "efgh@27,0,51,13"}},
      {"<BODY>a&shy;b&shy;c dd", 33, {"a@0,0,6,13", "b@6,0,12,13", "c@12,0,18,13", "dd@21,0,33,13"}},
      // One pixel less: the line wraps at its blank.
      {"<BODY>ab&shy;cd efgh", 50, {"ab@0,0,12,13", "cd@12,0,24,13", "efgh@0,13,24,26"}},
  };
  for (const auto& c : cases) {
    Page p(c.html);
    p.Layout(c.width);
    EXPECT_EQ(p.Words(), c.words) << c.html << " at " << c.width;
  }
}

// The block ends below the largest of its last line's height and the floats beside it: a
// middle-aligned box of odd height reaches the bottom.
TEST(HtmlLayout, TheLastLineIsAsHighAsItsTallestBox) {
  const struct {
    THtmlSize box;
    TIpHtmlImageAlign align;
    const char* text;
    int32_t bottom;
  } cases[] = {
      {{10, 11}, TIpHtmlImageAlign::hiaMiddle, nullptr, 11},
      {{10, 21}, TIpHtmlImageAlign::hiaMiddle, "aa", 21},
      {{40, 40}, TIpHtmlImageAlign::hiaLeft, "aa", 40},
      // The box rises above the text's ascent and the text's descent reaches below the box:
      // the block ends below the text, not at the line's height.
      {{10, 11}, TIpHtmlImageAlign::hiaMiddle, "aa", 15},
  };
  for (const auto& c : cases) {
    Page p("<BODY></BODY>");
    new (*p.doc) TBox(p.doc->Body, c.box, c.align);
    if (c.text != nullptr) (new (*p.doc) TIpHtmlNodeText(p.doc->Body))->InitEscapedText(c.text);
    p.Layout(100);
    EXPECT_EQ(p.page.bottom, c.bottom) << c.box.cy << " " << (c.text != nullptr ? c.text : "");
    for (const std::string& word : p.Words()) {
      EXPECT_LE(std::stoi(word.substr(word.rfind(',') + 1)), p.page.bottom) << word;
    }
  }
}

// An object of no width gets the empty box: nothing of it is drawn, and only its height
// counts in its line.
// A float at a line's start moves the text beside it to the right, never down: a paragraph
// or list that follows it begins where it would without the float.
TEST(HtmlLayout, AFloatAtALineStartMovesNothingDown) {
  const char* const tails[] = {"<P>b", "<UL><LI>b</UL>", "<P><UL><LI>b</UL>", "<H1>b</H1>"};
  for (const char* lead : {"<BODY>a<BR>", "<BODY><P>a</P>"}) {
    for (const char* tail : tails) {
      Page plain(std::string(lead) + tail), beside(std::string(lead) + "<IMG ALIGN=LEFT WIDTH=40 HEIGHT=80>" + tail);
      plain.Layout(300);
      beside.Layout(300);
      auto top_of_b = [](const Page& page) {
        for (TIpHtmlElement* e : page.doc->Body->ElementQueue) {
          if (e->Kind == TIpHtmlElementKind::ekWord && e->Text.str() == "b") return e->Box.top;
        }
        return -1;
      };
      EXPECT_EQ(top_of_b(beside), top_of_b(plain)) << lead << tail;
    }
  }
}

TEST(HtmlLayout, AnObjectOfNoWidthGetsTheEmptyBox) {
  Page p("<BODY>a</BODY>");
  auto* box = new (*p.doc) TBox(p.doc->Body, {0, 20}, TIpHtmlImageAlign::hiaBottom);
  (new (*p.doc) TIpHtmlNodeText(p.doc->Body))->InitEscapedText("b");
  p.Layout(100);
  EXPECT_EQ(box->Element->Box, THtmlRect{});
  EXPECT_EQ(p.Words(), (W{"a@0,10,6,23", "b@6,10,12,23"}));
  p.doc->Render(p.canvas, {0, 0, 100, 100}, {0, 0});
  EXPECT_EQ(box->draws, 0);
}

TEST(HtmlLayout, AlignmentAndIndents) {
  // A paragraph or division at the block start begins with an empty line.
  Page right("<P ALIGN=right>ab</P>");
  right.Layout(100);
  EXPECT_EQ(right.Words(), (W{"ab@88,13,100,26"}));
  Page center("<CENTER>ab</CENTER>");
  center.Layout(100);
  EXPECT_EQ(center.Words(), (W{"ab@44,13,56,26"}));
  // Justified: a wrapped line reaches the right edge, the paragraph's last line does not.
  Page justify("<P ALIGN=justify>aaaa bbbb cccc dddd eeee</P>x");
  justify.Layout(60);
  EXPECT_EQ(justify.Words(), (W{"aaaa@0,13,24,26", "bbbb@36,13,60,26", "cccc@0,26,24,39", "dddd@36,26,60,39",
                                "eeee@0,39,24,52", "x@0,62,6,75"}));
  Page three("<DIV ALIGN=justify>aa bb cc dddddddd</DIV>");
  three.Layout(60);  // 18 spare pixels over four gaps: 5, 5, 4, 4
  EXPECT_EQ(three.Words(), (W{"aa@0,13,12,26", "bb@25,13,37,26", "cc@48,13,60,26", "dddddddd@0,26,48,39"}));
  Page quote("<BLOCKQUOTE>a<BR>b</BLOCKQUOTE><BR>c");
  quote.Layout(100);
  EXPECT_EQ(quote.Words(), (W{"a@16,0,22,13", "b@16,13,22,26", "c@0,26,6,39"}));
}

TEST(HtmlLayout, FloatsAndClears) {
  auto build = [](Page& p, bool clear) {
    TIpHtmlNodeBODY* body = p.doc->Body;
    new (*p.doc) TBox(body, {40, 40}, TIpHtmlImageAlign::hiaLeft);
    for (const char* word : {"aa", "bb", "cc", "dd", "ee"}) {
      auto* text = new (*p.doc) TIpHtmlNodeText(body);
      text->InitEscapedText(word);
      auto* br = new (*p.doc) TIpHtmlNodeBR(body);
      if (clear && std::string(word) == "aa") br->SetClear(TIpHtmlBreakClear::hbcLeft);
    }
  };
  Page beside("<BODY></BODY>");
  build(beside, false);
  beside.Layout(100);
  EXPECT_EQ(beside.Words(),
            (W{"aa@40,0,52,13", "bb@40,13,52,26", "cc@40,26,52,39", "dd@40,39,52,52", "ee@0,52,12,65"}));
  Page cleared("<BODY></BODY>");
  build(cleared, true);
  cleared.Layout(100);
  EXPECT_EQ(cleared.Words()[1], "bb@0,40,12,53");
  // A word too wide for the room beside the float moves below it.
  Page below("<BODY></BODY>");
  new (*below.doc) TBox(below.doc->Body, {40, 40}, TIpHtmlImageAlign::hiaLeft);
  (new (*below.doc) TIpHtmlNodeText(below.doc->Body))->InitEscapedText("aaaaaa");
  below.Layout(60);
  EXPECT_EQ(below.Words(), (W{"aaaaaa@0,40,36,53"}));
}

TEST(HtmlLayout, WidthsAndCaches) {
  Page p("<BODY>aa bbbb cc");
  p.doc->Target = &p.canvas;
  p.doc->SetDefaultProps();
  int32_t min = 0, max = 0;
  p.doc->Body->CalcMinMaxWidth(p.doc->DefaultProps(), min, max);
  EXPECT_EQ(min, 27);  // a blank and the word after it make one run
  EXPECT_EQ(max, 54);
  p.Layout(200);
  int calls = p.canvas.extent_calls;
  p.Layout(30);  // another width measures nothing again
  EXPECT_EQ(p.canvas.extent_calls, calls);
  Page empty("<BODY></BODY>");
  empty.Layout(100);
  EXPECT_EQ(empty.page, (THtmlRect{0, 0, 100, 0}));
}

TEST(HtmlLayout, AFailedLayoutLeavesThePagePaintable) {
  Page p("<BODY></BODY>");
  auto* box = new (*p.doc) TBox(p.doc->Body, {10, 10}, TIpHtmlImageAlign::hiaBottom);
  box->fail = true;
  EXPECT_THROW(p.Layout(100), Exception);
  EXPECT_TRUE(p.doc->CanPaint);
  box->fail = false;
  p.Layout(100);
  EXPECT_EQ(p.page.bottom, 10);
}

TEST(HtmlLayout, ListNumbers) {
  EXPECT_EQ(ListItemText(4, TIpHtmlOLStyle::olUpperRoman), "IV");
  EXPECT_EQ(ListItemText(1990, TIpHtmlOLStyle::olUpperRoman), "MCMXC");
  EXPECT_EQ(ListItemText(9, TIpHtmlOLStyle::olLowerRoman), "ix");
  EXPECT_EQ(ListItemText(27, TIpHtmlOLStyle::olLowerAlpha), "aa");
  EXPECT_EQ(ListItemText(3, TIpHtmlOLStyle::olUpperAlpha), "C");
  Page p("<OL START=4 TYPE=I><LI>a<LI VALUE=9>b<LI>c</OL>");
  p.Layout(300);
  W numbers;
  for (TIpHtmlElement* e : p.doc->Body->ElementQueue) {
    if (e->Kind == TIpHtmlElementKind::ekWord && e->Text.back() == '.') numbers.push_back(e->Text.str());
  }
  EXPECT_EQ(numbers, (W{"IV.", "IX.", "X."}));
  // Each number is its item's own element: an item takes no element more than a bullet does.
  Page bullets("<UL><LI>a<LI>b<LI>c</UL>");
  bullets.Layout(300);
  EXPECT_EQ(p.doc->ElementPool().ItemCount(), bullets.doc->ElementPool().ItemCount());
}

TEST(HtmlLayout, PaintingAndSelection) {
  Page p("<BODY BGCOLOR=#102030>one two<BR>three<HR>");
  p.Layout(200);
  p.doc->Render(p.canvas, {0, 0, 200, 100}, {0, 0});
  const W& drawn = p.canvas.drawn;
  ASSERT_GE(drawn.size(), 4u);
  EXPECT_EQ(drawn[0], "fill 0,0,200,100 302010");
  EXPECT_EQ(drawn[1], "text 0,0 \"one\" Times New Roman 12");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "text 0,13 \"three\" Times New Roman 12"), drawn.end());
  // The rule's line has no ascent of its own: it takes the font's, and the rule stands on
  // its base line.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "fill 0,36,200,37 808080"), drawn.end());
  p.doc->SetSelection({5, 20}, {1, 1});
  EXPECT_EQ(p.doc->SelStart, (THtmlPoint{1, 1}));
  std::string text;
  p.doc->Body->AppendSelection(text);
  EXPECT_EQ(text, "one two\r\nthree");
}

// A selection over the lines of a later quote takes nothing of an earlier one: the indents
// of a block take no box of their own.
TEST(HtmlLayout, SelectionTakesNothingOfAnEarlierIndent) {
  Page p("<BODY>one<BLOCKQUOTE>two</BLOCKQUOTE><BR>three<BR>four <BLOCKQUOTE>five</BLOCKQUOTE><BR>six<BR>seven");
  p.Layout(300);
  ASSERT_EQ(p.Words(), (W{"one@0,0,18,13", "two@32,0,50,13", "three@0,13,30,26", "four@0,26,24,39", "five@32,26,56,39",
                          "six@0,39,18,52", "seven@0,52,30,65"}));
  p.doc->SetSelection({1, 14}, {1, 40});
  std::string text;
  p.doc->Body->AppendSelection(text);
  EXPECT_EQ(text, "three\r\nfour five\r\nsix");
}

// A paint of a part of the view (a window repainting the rectangles of a link that turned
// hot or cold) draws only the words that meet that part, and still lists every word of the
// view for the selection and the element under the mouse.
TEST(HtmlLayout, APartialPaintDrawsOnlyTheWordsOfItsPart) {
  Page p("one two<BR>three four<BR>five");
  p.Layout(200);
  p.doc->Render(p.canvas, {0, 0, 200, 100}, {0, 0}, {0, 13, 200, 26});
  W texts;
  for (const std::string& line : p.canvas.drawn) {
    if (line.rfind("text ", 0) == 0) texts.push_back(line);
  }
  EXPECT_EQ(texts, (W{"text 0,13 \"three\" Times New Roman 12", "text 30,13 \" \" Times New Roman 12",
                      "text 33,13 \"four\" Times New Roman 12"}));
  std::vector<THtmlRect> boxes;
  for (const auto& record : p.doc->RectList) boxes.push_back(record.box);
  EXPECT_EQ(boxes.size(), 7u);  // five words and two blanks
  p.canvas.drawn.clear();
  p.doc->Render(p.canvas, {0, 0, 200, 100}, {0, 0});
  EXPECT_EQ(std::count_if(p.canvas.drawn.begin(), p.canvas.drawn.end(),
                          [](const std::string& line) { return line.rfind("text ", 0) == 0; }),
            7);
}

namespace {

// The words that the last paint reported painted (the document's rectangle records; the
// record of a word's trailing blank has the blank's box).
W PaintedWords(const TIpHtml& doc) {
  W words;
  for (const auto& record : doc.RectList) {
    if (record.element->Kind == TIpHtmlElementKind::ekWord && record.element->BlankCount == 0 &&
        record.box == record.element->Box) {
      words.push_back(record.element->Text.str());
    }
  }
  return words;
}

// Counts the colour changes of a paint.
class TColourCountingCanvas : public TFixedCanvas {
 public:
  void SetTextColor(TColor color) override {
    ++colour_changes;
    TFixedCanvas::SetTextColor(color);
  }
  int colour_changes = 0;
};

}  // namespace

// Painting goes on past a box below the view when what follows it in the queue lies higher:
// a float that waits below an earlier float's band, and a box placed lower than its line's
// top. It still stops soon below the view.
TEST(HtmlLayout, PaintingGoesOnPastBoxesBelowTheView) {
  Page floats("<BODY></BODY>");
  TIpHtmlNodeBODY* body = floats.doc->Body;
  auto* first = new (*floats.doc) TBox(body, {40, 500}, TIpHtmlImageAlign::hiaLeft);
  (new (*floats.doc) TIpHtmlNodeText(body))->InitEscapedText("text ");
  auto* second = new (*floats.doc) TBox(body, {40, 100}, TIpHtmlImageAlign::hiaLeft);
  (new (*floats.doc) TIpHtmlNodeText(body))->InitEscapedText("more text beside the first picture");
  floats.Layout(100);
  ASSERT_EQ(second->Element->Box.top, 500);
  floats.doc->Render(floats.canvas, {0, 0, 100, 300}, {0, 0});
  EXPECT_EQ(PaintedWords(*floats.doc), (W{"text", "more", "text", "beside", "the", "first", "picture"}));
  EXPECT_EQ(first->draws, 1);
  EXPECT_EQ(second->draws, 0);
  // Scrolled so that the last lines beside the first picture are the top of the view.
  floats.doc->Render(floats.canvas, {0, 39, 100, 339}, {0, 0});
  EXPECT_EQ(PaintedWords(*floats.doc), (W{"first", "picture"}));

  // Text stands on the baseline of a taller box after it: its top is below the view, the
  // box's is not.
  Page line("<BODY>text</BODY>");
  auto* tall = new (*line.doc) TBox(line.doc->Body, {20, 50}, TIpHtmlImageAlign::hiaBottom);
  line.Layout(100);
  ASSERT_EQ(line.Words(), (W{"text@0,40,24,53"}));
  line.doc->Render(line.canvas, {0, 0, 100, 30}, {0, 0});
  EXPECT_EQ(tall->draws, 1);

  // A long page with a colour change on every line: painting its first lines changes the
  // colour a few times, not once for every line.
  std::string html = "<BODY>";
  for (int k = 0; k < 500; ++k) html += "<FONT COLOR=red>red</FONT> black<BR>";
  Page colours(html);
  TColourCountingCanvas counting;
  colours.doc->Layout(counting, 200, colours.page);
  colours.doc->Render(counting, {0, 0, 200, 60}, {0, 0});
  EXPECT_LT(counting.colour_changes, 20);
}

TEST(HtmlLayout, RandomQueuesAlwaysEndWithEveryWordPlaced) {
  std::mt19937 random(20030412);
  for (int round = 0; round < 300; ++round) {
    std::string html = "<BODY>";
    int words = 0;
    int parts = static_cast<int>(random() % 40);
    for (int k = 0; k < parts; ++k) {
      switch (random() % 8) {
        case 0: html += "<BR>"; break;
        case 1: html += "<BR CLEAR=all>"; break;
        case 2: html += "<BLOCKQUOTE>"; break;
        case 3: html += "</BLOCKQUOTE>"; break;
        case 4: html += "x&shy;y "; words += 2; break;
        case 5: html += "<P>"; break;
        default: html += std::string(1 + random() % 12, 'w') + " "; ++words; break;
      }
    }
    Page p(html);
    for (int k = 0; k < static_cast<int>(random() % 3); ++k) {
      new (*p.doc) TBox(p.doc->Body, {static_cast<int32_t>(random() % 80), static_cast<int32_t>(random() % 50)},
                        random() % 2 ? TIpHtmlImageAlign::hiaLeft : TIpHtmlImageAlign::hiaRight);
      (new (*p.doc) TIpHtmlNodeText(p.doc->Body))->InitEscapedText("tail words here");
      words += 3;
    }
    p.doc->Target = &p.canvas;
    p.doc->SetDefaultProps();
    p.doc->Body->Layout(p.doc->DefaultProps(), {0, 0, static_cast<int32_t>(random() % 501), INT32_MAX});
    int placed = 0;
    for (TIpHtmlElement* e : p.doc->Body->ElementQueue) {
      if (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount == 0 && !e->Text.empty()) {
        EXPECT_FALSE(e->Box.IsEmpty()) << html;
        ++placed;
      }
    }
    EXPECT_EQ(placed, words) << html;
  }
}

TEST(HtmlLayout, LinksLightUpUnderTheMouse) {
  Page p("<BODY>go <A HREF=x.html>one two</A> end <A NAME=here>h</A>");
  p.Layout(300);
  std::vector<THtmlRect> repaints;
  p.doc->OnInvalidateRect = TEvent<TIpHtml*, const THtmlRect&>::FromCallable(
      [&](TIpHtml*, const THtmlRect& r) { repaints.push_back(r); });
  p.doc->Render(p.canvas, {0, 0, 300, 100}, {0, 0});
  TIpHtmlNodeA* link = p.doc->AnchorList.at(0);
  EXPECT_EQ(link->Props->FontColor(), 0xFF0000);  // the link colour
  EXPECT_EQ(link->Props->FontStyle(), html_font::Underline);
  p.doc->MouseMove({20, 5});  // "one"
  EXPECT_EQ(p.doc->HotNode, link);
  EXPECT_EQ(link->Props->FontColor(), 0x0000FF);  // the active colour
  ASSERT_EQ(repaints.size(), 1u);  // the words of one line are one rectangle
  EXPECT_EQ(repaints[0], (THtmlRect{15, 0, 54, 13}));
  p.doc->MouseMove({40, 5});  // "two": the same link, no repaint
  EXPECT_EQ(repaints.size(), 1u);
  p.doc->MouseMove({200, 5});
  EXPECT_EQ(p.doc->HotNode, nullptr);
  EXPECT_EQ(repaints.size(), 2u);
  EXPECT_EQ(p.doc->FindAnchor("here"), dynamic_cast<TIpHtmlNodeA*>(p.doc->Body->ChildNode(3)));
  EXPECT_TRUE(p.doc->IsVisited("#top"));
  EXPECT_FALSE(p.doc->IsVisited("x.html"));
}

namespace {

// Fixed metrics in which bold letters are 8 pixels wide instead of 6.
class TBoldWideCanvas : public TFixedCanvas {
 public:
  void SetFont(const std::string& name, int32_t size, uint8_t style) override {
    TFixedCanvas::SetFont(name, size, style);
    bold_ = (style & html_font::Bold) != 0;
  }
  THtmlSize TextExtent(std::string_view text) override {
    THtmlSize size = TFixedCanvas::TextExtent(text);
    if (bold_) {
      for (char c : text) size.cx += c != ' ' && c != '-' ? 2 : 0;
    }
    return size;
  }

 private:
  bool bold_ = false;
};

}  // namespace

// Words that a wrap moves to the next line are measured, placed and painted in their own
// font: bold "bb" follows the bold "aa " although the normal "cc" after it made the line
// too long.
TEST(HtmlLayout, WordsMovedByAWrapKeepTheirFont) {
  Page p("<BODY><B>aa bb</B>cc");
  TBoldWideCanvas canvas;
  p.doc->Layout(canvas, 40, p.page);  // "aa bb" is 35 wide, "bbcc" cannot be broken
  EXPECT_EQ(p.Words(), (W{"aa@0,0,16,13", "bb@0,13,16,26", "cc@16,13,28,26"}));
  p.doc->Render(canvas, {0, 0, 40, 40}, {0, 0});
  EXPECT_NE(std::find(canvas.drawn.begin(), canvas.drawn.end(), "text 0,13 \"bb\" Times New Roman 12 s1"),
            canvas.drawn.end());
  EXPECT_NE(std::find(canvas.drawn.begin(), canvas.drawn.end(), "text 16,13 \"cc\" Times New Roman 12"),
            canvas.drawn.end());
}

// A float met in a line that then wraps back before it is met again in the next line, and
// placed once, below that line.
TEST(HtmlLayout, AFloatBeforeAWrapIsPlacedOnce) {
  Page p("<BODY>");
  TIpHtmlNodeBODY* body = p.doc->Body;
  (new (*p.doc) TIpHtmlNodeText(body))->InitEscapedText("xx yy");
  auto* box = new (*p.doc) TBox(body, {10, 10}, TIpHtmlImageAlign::hiaLeft);
  (new (*p.doc) TIpHtmlNodeText(body))->InitEscapedText("zzzz");
  p.Layout(40);  // "yyzzzz" cannot be broken and does not fit behind "xx "
  EXPECT_EQ(p.Words(), (W{"xx@0,0,12,13", "yy@0,13,12,26", "zzzz@12,13,36,26"}));
  EXPECT_EQ(box->Element->Box, (THtmlRect{0, 26, 10, 36}));
}

namespace {

// Gives every word's trailing blank an element of its own again, after a first layout has
// built the queues, and forgets that layout.
void SplitTrailingBlanks(TIpHtml& doc) {
  std::vector<TIpHtmlNodeBlock*> blocks;
  doc.HtmlNode->EnumChildren(
      [&](TIpHtmlNode* node, void*) {
        if (auto* block = dynamic_cast<TIpHtmlNodeBlock*>(node)) blocks.push_back(block);
      },
      nullptr);
  for (TIpHtmlNodeBlock* block : blocks) {
    TIpHtmlElementQueue split;
    for (TIpHtmlElement* e : block->ElementQueue) {
      split.push_back(e);
      if (e->TrailingBlank == TIpHtmlTrailingBlank::tbNone) continue;
      e->TrailingBlank = TIpHtmlTrailingBlank::tbNone;
      TIpHtmlElement* blank = doc.NewElement(TIpHtmlElementKind::ekWord, e->Owner);
      blank->Text = doc.StoreWord(" ");
      blank->BlankCount = 1;
      split.push_back(blank);
    }
    block->ElementQueue = std::move(split);
  }
  doc.ResetLayoutCaches();
}

// What a laid-out page shows: its size, what it paints (whole and scrolled sideways), the
// selected text and inverted boxes of many selections, and each text node's drawn boxes.
std::vector<std::string> Shown(Page& p, int32_t width) {
  TIpHtml& doc = *p.doc;
  p.Layout(width);
  std::vector<std::string> out{"page " + std::to_string(p.page.right) + "," + std::to_string(p.page.bottom)};
  for (const THtmlRect& view : {THtmlRect{0, 0, 300, 200}, THtmlRect{14, 0, 40, 200}}) {
    p.canvas.drawn.clear();
    doc.Render(p.canvas, view, {0, 0});
    out.insert(out.end(), p.canvas.drawn.begin(), p.canvas.drawn.end());
  }
  for (int32_t y : {5, 18, 31, 44}) {
    for (int32_t x = 0; x <= p.page.right + 2; ++x) {
      doc.SetSelection({1, 2}, {x, y});
      std::string text;
      doc.Body->AppendSelection(text);
      p.canvas.drawn.clear();
      doc.Render(p.canvas, {0, 0, 300, 200}, {0, 0});
      std::string inverted;
      for (const std::string& line : p.canvas.drawn) {
        if (line.rfind("invert", 0) == 0) inverted += " " + line.substr(7);
      }
      out.push_back(std::to_string(x) + "," + std::to_string(y) + " \"" + text + "\"" + inverted);
    }
  }
  doc.HtmlNode->EnumChildren(
      [&](TIpHtmlNode* node, void*) {
        auto* text = dynamic_cast<TIpHtmlNodeText*>(node);
        if (text == nullptr || text->ParentBlock() == nullptr) return;
        std::string rects = "rects";
        text->ParentBlock()->ReportCurDrawRects(
            text,
            [&](void*, const THtmlRect& r) {
              rects += " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                       "," + std::to_string(r.bottom);
            },
            nullptr);
        out.push_back(rects);
      },
      nullptr);
  return out;
}

}  // namespace

// A word keeps the blank after it instead of a blank element of its own; the page looks and
// selects as it did with the blank elements: a blank at a line end or start takes no room,
// justified lines spread their room between word and blank, links and tables alike.
TEST(HtmlLayout, TrailingBlanksLieWhereBlankElementsDid) {
  const struct {
    const char* html;
    std::vector<int32_t> widths;
  } cases[] = {
      {"<BODY>aaaa bbbb cccc dddd", {0, 24, 27, 50, 51, 54, 57, 80, 200}},
      {"<BODY>a <B>bb </B> c<BR> dd e&shy;ee f", {10, 20, 30, 300}},
      {"<P ALIGN=justify>aa bb cc dddddddd ee f</P>x", {40, 60, 61}},
      {"<BODY><A HREF=\"#x\">link text here</A> more <FONT SIZE=7>big words</FONT> end", {30, 60, 90, 300}},
      {"<TABLE><TR><TD>aa bb cc</TD><TD ALIGN=right>d e</TD></TR></TABLE>", {20, 60, 300}},
      {"<CENTER>aa bb</CENTER><P ALIGN=right>cc dd ee</P>", {20, 40, 100}},
  };
  for (const auto& c : cases) {
    Page merged(c.html);
    merged.Layout(300);
    Page split(c.html);
    split.Layout(300);
    SplitTrailingBlanks(*split.doc);
    for (int32_t width : c.widths) {
      EXPECT_EQ(Shown(merged, width), Shown(split, width)) << c.html << " at " << width;
    }
  }
  Page words("<BODY>aaaa bbbb cccc");
  words.Layout(300);
  EXPECT_EQ(words.doc->Body->ElementQueue.size(), 3u);
}

// Floats still waiting when the text ends are all placed below it, a row below the other
// where they do not fit side by side, and the page reaches below the last.
TEST(HtmlLayout, FloatsWaitingAtTheEndAreAllPlaced) {
  Page p("<BODY>a</BODY>");
  auto* one = new (*p.doc) TBox(p.doc->Body, {150, 20}, TIpHtmlImageAlign::hiaLeft);
  auto* two = new (*p.doc) TBox(p.doc->Body, {150, 30}, TIpHtmlImageAlign::hiaLeft);
  auto* three = new (*p.doc) TBox(p.doc->Body, {150, 30}, TIpHtmlImageAlign::hiaRight);
  p.Layout(200);
  EXPECT_EQ(one->Element->Box, (THtmlRect{0, 13, 150, 33}));
  EXPECT_EQ(two->Element->Box, (THtmlRect{0, 33, 150, 63}));
  EXPECT_EQ(three->Element->Box, (THtmlRect{50, 63, 200, 93}));
  EXPECT_EQ(p.page.bottom, 93);
  p.doc->Render(p.canvas, {0, 0, 200, 100}, {0, 0});
  EXPECT_EQ(one->draws + two->draws + three->draws, 3);
}
