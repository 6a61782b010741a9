/*
 * Checks DrawHTMLText by recording what it asks of its canvas. The fixture draws on a 600 by 300
 * bitmap; Render clears the records, passes the shared params and fills result, so a test can
 * compare the recorded calls with the measured size. The params keep their values between the
 * Render calls of one test, so a mouse position or flag holds until it is set again. Many expected
 * positions are computed from the bitmap canvas's own text metrics, which keeps them independent
 * of the installed font's exact widths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/html_draw.h"
#include "controls/html_markup.h"
#include "controls/html_picture.h"
#include "framework/imagelist.h"
#include "framework/picture.h"

namespace {

// Draws into a bitmap and records every call the renderer makes.
class TRecordingCanvas : public THTMLCanvas {
 public:
  // A snapshot of the font and brush at the moment of the call, since the renderer changes both
  // from one run to the next.
  struct Text {
    std::string text;
    RECT rect;
    unsigned flags;
    TFontStyles style;
    TColor color;
    std::string face;
    bool opaque;
    int escapement;
    TColor brush;
  };
  struct Image {
    int index;
    int x, y;
  };

  // Wraps the bitmap's own canvas, so the bitmap must live longer than this object.
  explicit TRecordingCanvas(TBitmap& bitmap) : THTMLCanvas(bitmap.Canvas()) {}

  // Records first and then really draws, so the calls seen are those of a full drawing. The same
  // holds for the other overrides.
  void DrawText(const std::string& text, const RECT& r, unsigned flags, bool opaque) override {
    texts.push_back({text, r, flags, Font().Style(), Font().Color(), Font().Name(), opaque, Escapement(), Brush().Color()});
    THTMLCanvas::DrawText(text, r, flags, opaque);
  }
  void ImageListImage(TImageList& images, int index, int x, int y) override {
    list_images.push_back({index, x, y});
    THTMLCanvas::ImageListImage(images, index, x, y);
  }
  void FocusRect(const RECT& r) override {
    focus_rects.push_back(r);
    THTMLCanvas::FocusRect(r);
  }
  void Line(int x1, int y1, int x2, int y2, TColor color) override {
    lines.push_back(RECT{x1, y1, x2, y2});
    THTMLCanvas::Line(x1, y1, x2, y2, color);
  }

  std::vector<Text> texts;
  std::vector<Image> list_images;
  std::vector<RECT> focus_rects;
  std::vector<RECT> lines;
};

class HTMLDraw : public testing::Test {
 protected:
  void SetUp() override {
    bitmap.SetSize(600, 300);
    bitmap.Canvas().Font.SetName("Tahoma");
    // A negative height asks Windows for the character height, without the internal leading.
    bitmap.Canvas().Font.SetHeight(-11);
    bitmap.Canvas().Font.SetColor(clBlack);
    bitmap.Canvas().Brush.SetColor(clWhite);
  }

  // Measures or draws `text` in the rectangle.
  bool Render(const std::string& text, bool measure_only, RECT rect = RECT{0, 0, 600, 300}) {
    params.measure_only = measure_only;
    canvas.texts.clear();
    canvas.list_images.clear();
    canvas.focus_rects.clear();
    canvas.lines.clear();
    return DrawHTMLText(canvas, text, rect, params, result);
  }
  // Measures with the same font as the renderer and puts the old style back, so that the next
  // drawing does not start out bold.
  int TextWidth(const std::string& text, TFontStyles style = 0) {
    TFontStyles old = bitmap.Canvas().Font.Style();
    bitmap.Canvas().Font.SetStyle(style);
    int width = bitmap.Canvas().TextWidth(text);
    bitmap.Canvas().Font.SetStyle(old);
    return width;
  }
  // The height of one line of plain text, the unit in which the tests express heights.
  int LineHeight() { return bitmap.Canvas().TextHeight("gh"); }
  std::vector<std::string> DrawnTexts() const {
    std::vector<std::string> texts;
    for (const auto& t : canvas.texts) texts.push_back(t.text);
    return texts;
  }

  // Declared before the canvas, which is built on it and must be destroyed first.
  TBitmap bitmap;
  TRecordingCanvas canvas{bitmap};
  THTMLDrawParams params;
  THTMLDrawResult result;
};

}  // namespace

TEST_F(HTMLDraw, TheMainWindowsHintTextGivesTwoLinesAndAStrippedText) {
  Render("Start<br><b>3</b> Boxen", true);
  // A line break becomes "\r" in the stripped text; the tags leave nothing behind.
  EXPECT_EQ(result.stripped, "Start\r3 Boxen");
  EXPECT_EQ(result.link_count, 0);
  EXPECT_EQ(result.height, 2 * LineHeight());
  // The wider of the two lines counts. The "3" is measured in bold and apart from " Boxen",
  // because each run is drawn with its own font.
  EXPECT_EQ(result.width, std::max(TextWidth("Start"), TextWidth("3", fsBold) + TextWidth(" Boxen")));
  EXPECT_TRUE(canvas.texts.empty());  // measuring draws nothing

  Render("Start<br><b>3</b> Boxen", false);
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"Start", "3", " Boxen"}));
  EXPECT_EQ(canvas.texts[1].style, unsigned{fsBold});
  EXPECT_EQ(canvas.texts[2].style, 0u);
  // The second line lies below the first, its runs side by side.
  EXPECT_EQ(canvas.texts[1].rect.bottom, canvas.texts[0].rect.bottom + LineHeight());
  EXPECT_EQ(canvas.texts[2].rect.left, canvas.texts[1].rect.right);
}

// In "<b>x<i>y</b>z</i>" the "</b>" takes away bold alone, so y is bold and italic and z is still
// italic, although the tags are not properly nested.
TEST_F(HTMLDraw, ClosingTagsRestoreSingleAttributesNotAStack) {
  Render("<b>x<i>y</b>z</i><u>u</u><s>s</s>", false);
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"x", "y", "z", "u", "s"}));
  EXPECT_EQ(canvas.texts[0].style, unsigned{fsBold});
  EXPECT_EQ(canvas.texts[1].style, unsigned{fsBold | fsItalic});
  EXPECT_EQ(canvas.texts[2].style, unsigned{fsItalic});
  EXPECT_EQ(canvas.texts[3].style, unsigned{fsUnderline});
  EXPECT_EQ(canvas.texts[4].style, unsigned{fsStrikeOut});
}

TEST_F(HTMLDraw, FontColoursByNameInAnyCaseAndByNumber) {
  // Six digits are red, green and blue in that order, while TColor has red in its lowest byte, so
  // "#0000FF" becomes clBlue. The short "#12" is taken as the number 0x12. Unknown names, a lone
  // "#" and wrong digits give 0, which is black.
  struct Case {
    const char* value;
    TColor color;
  } cases[] = {{"clRed", clRed},       {"CLRED", clRed},        {"#FF0000", clRed},    {"#ff0000", clRed},
               {"#0000FF", clBlue},    {"clBtnFace", clBtnFace}, {"clNoSuchName", 0},   {"#12", 0x12},
               {"#", 0},               {"#GG0000", 0},           {"clinfobk", clInfoBk}};
  for (const Case& c : cases) {
    canvas.texts.clear();
    // The text after the closing tag shows that the colour ends there and black comes back.
    Render(std::string("<font color=\"") + c.value + "\">t</font>after", false);
    ASSERT_EQ(canvas.texts.size(), 2u) << c.value;
    EXPECT_EQ(canvas.texts[0].color, c.color) << c.value;
    EXPECT_EQ(canvas.texts[1].color, clBlack) << c.value;
  }
  // A value without its quotes is no colour: black.
  canvas.texts.clear();
  Render("<font color=clRed>t", false);
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].color, clBlack);
  EXPECT_EQ(HTMLColorValue("clGray"), clGray);
}

TEST_F(HTMLDraw, FontFaceAndSizeAndTheirEnd) {
  Render("a<font face=\"Courier\" size=\"20\">b</font>c", false);
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(canvas.texts[1].face, "Courier");
  // The closing tag has to bring back the face from before the tag.
  EXPECT_EQ(canvas.texts[2].face, "Tahoma");
  // The larger text makes the line higher; all runs sit on one bottom line.
  EXPECT_GT(canvas.texts[1].rect.bottom - canvas.texts[1].rect.top, LineHeight());
  EXPECT_EQ(canvas.texts[0].rect.bottom, canvas.texts[1].rect.bottom);
}

// Entities are decoded before the tags are read: a decoded "<" opens a tag.
TEST_F(HTMLDraw, EntitiesAreDecodedInRoundsBeforeTheTags) {
  // An ampersand is decoded to two, and the text is then decoded further. "&amp;lt;" first becomes
  // "&&lt;" and then "&<"; "&amp;amp;" becomes "&&amp;" and then "&&&". The expected bytes above
  // 0x7F are the characters of Windows-1252. "&nbsp;" is left alone here and only turned into a
  // blank when the text is laid out.
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {{"&amp;lt;", "&<"},          {"a&amp;b", "a&&b"},        {"&quot;x&quot;", "\"x\""},
               {"&euro;&copy;&reg;", "\x80\xA9\xAE"}, {"&sect;&permil;&para;&trade;", "\xA7\x89\xB6\x99"},
               {"&LT;&Gt;", "<>"},          {"&unknown;", "&unknown;"},   {"x <#1> y", "x #1 y"},
               {"a&nbsp;b", "a&nbsp;b"},    {"&amp;amp;", "&&&"}};
  for (const Case& c : cases) {
    // ReplaceEntities changes its argument in place, so each case works on a copy.
    std::string text = c.text;
    ReplaceEntities(text);
    EXPECT_EQ(text, c.decoded) << c.text;
  }
  Render("&lt;b&gt;bold", false);
  // The text has become "<b>bold", so the tag is read as a tag and is missing from the stripped
  // text.
  EXPECT_EQ(result.stripped, "bold");
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].style, unsigned{fsBold});
  Render("a&nbsp;b&euro;", true);
  EXPECT_EQ(result.stripped, "a b\x80");
}

TEST_F(HTMLDraw, EmptyTextsAndUnclosedTags) {
  Render("", true);
  EXPECT_EQ(result.width, 0);
  // An empty text still has the height of one line.
  EXPECT_EQ(result.height, LineHeight());
  // A tag that is never closed swallows the rest of the text, here "b cd".
  Render("ab<b cd", false);
  EXPECT_EQ(result.stripped, "ab");
  EXPECT_EQ(DrawnTexts(), std::vector<std::string>{"ab"});
  // Unknown tags are skipped whole.
  Render("a<blah x=\"1\">b<>c", true);
  EXPECT_EQ(result.stripped, "abc");
}

TEST_F(HTMLDraw, LinksUnderTheMouseAndTheirRectangles) {
  const std::string text = "go <a href=\"http://x.example/\">here</a> now";
  // The link's edges are worked out from the runs before it, since "go ", "here" and " now" are
  // drawn side by side.
  int link_left = TextWidth("go ");
  int link_right = link_left + TextWidth("here");
  params.mouse_x = link_left + 3;
  params.mouse_y = LineHeight() / 2;
  EXPECT_TRUE(Render(text, false));
  EXPECT_EQ(result.anchor, "http://x.example/");
  EXPECT_EQ(result.link_count, 1);
  // Links are numbered from 0 in the order of the text; -1, as checked further down, means that
  // the mouse is over none.
  EXPECT_EQ(result.mouse_link, 0);
  EXPECT_EQ(result.mouse_link_rect.left, link_left);
  EXPECT_EQ(result.mouse_link_rect.right, link_right);
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_EQ(canvas.texts[1].color, clBlue);
  EXPECT_EQ(canvas.texts[1].style, unsigned{fsUnderline});
  EXPECT_EQ(canvas.texts[2].color, clBlack);
  // The end of the link takes back both the blue and the underline.
  EXPECT_EQ(canvas.texts[2].style, 0u);

  params.mouse_x = link_right + 5;  // over "now"
  EXPECT_FALSE(Render(text, false));
  EXPECT_EQ(result.anchor, "");
  EXPECT_EQ(result.mouse_link, -1);
  params.mouse_x = link_left + 3;
  params.mouse_y = 3 * LineHeight();  // below the line
  EXPECT_FALSE(Render(text, false));

  // Hit testing finds the link and draws nothing.
  canvas.texts.clear();
  params.mouse_y = LineHeight() / 2;
  // The measuring flag is false in this call, so it is the hit test alone that keeps the text from
  // being drawn.
  params.hit_test_only = true;
  EXPECT_TRUE(Render(text, false));
  EXPECT_TRUE(canvas.texts.empty());
}

// With the hover style on, a link is underlined only while it is the hovered one. Here the second
// link is hovered and the first has the focus, so each effect can be told from the other.
TEST_F(HTMLDraw, HoverStyleUnderlinesOnlyTheHoveredLinkAndFocusIsFramed) {
  params.hover_style = true;
  params.hover_link = 1;
  params.hover_font_color = clRed;
  params.focus_link = 0;
  Render("<a href=\"one\">1</a> <a href=\"two\">2</a>", false);
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"1", " ", "2"}));
  EXPECT_EQ(canvas.texts[0].style, 0u);
  EXPECT_EQ(canvas.texts[0].color, clBlue);
  EXPECT_EQ(canvas.texts[2].style, unsigned{fsUnderline});
  EXPECT_EQ(canvas.texts[2].color, clRed);
  EXPECT_EQ(result.link_count, 2);
  EXPECT_EQ(result.focus_anchor, "one");
  ASSERT_EQ(canvas.focus_rects.size(), 1u);
  // The frame lies one pixel outside the text on both sides: the link starts at 0, so the frame
  // starts at -1.
  EXPECT_EQ(canvas.focus_rects[0].left, -1);
  EXPECT_EQ(canvas.focus_rects[0].right, TextWidth("1") + 1);
}

TEST_F(HTMLDraw, ImageIndexesOutsideTheListDrawNothing) {
  TImageList images(nullptr);
  TBitmap strip;
  strip.SetSize(32, 16);
  images.Add(strip, nullptr);
  // The list cuts the strip, 32 pixels wide, into two images of 16, so 0 and 1 are the valid
  // indexes.
  ASSERT_EQ(images.Count(), 2);
  params.images = &images;
  // The width is the room the image takes in the line, and drawn is the index expected in the
  // call, or -1 for no call. Text that is no number, an empty number and one too large for an int
  // all count as index 0, while 2 and -1 are outside the list and take no room.
  struct Case {
    const char* source;
    int width;
    int drawn;
  } cases[] = {{"IDX:0", 16, 0},  {"idx:1", 16, 1}, {"IDX:2", 0, -1},   {"IDX:-1", 0, -1},
               {"IDX:x", 16, 0}, {"IDX:", 16, 0}, {"IDX:99999999999", 16, 0}};
  for (const Case& c : cases) {
    canvas.list_images.clear();
    Render(std::string("a<img src=\"") + c.source + "\">b", false);
    if (c.drawn < 0) {
      EXPECT_TRUE(canvas.list_images.empty()) << c.source;
    } else {
      ASSERT_EQ(canvas.list_images.size(), 1u) << c.source;
      EXPECT_EQ(canvas.list_images[0].index, c.drawn);
      // The image stands directly behind the "a".
      EXPECT_EQ(canvas.list_images[0].x, TextWidth("a"));
    }
    EXPECT_EQ(result.width, TextWidth("a") + c.width + TextWidth("b")) << c.source;
  }
  // Without a list, even a valid index takes no room.
  params.images = nullptr;
  Render("<img src=\"IDX:0\">", false);
  EXPECT_EQ(result.width, 0);
}

TEST_F(HTMLDraw, PicturesFromTheContainerAndFromResources) {
  TPictureContainer container(nullptr);
  TPictureItem* item = container.Items().Add();
  item->Name = "Square";
  item->Picture().LoadFromSource("RES://REDSQUARE");
  params.container = &container;
  THTMLPictureCache cache;
  params.pictures = &cache;
  Render("<img src=\"square\">x", true);
  // The name is found in any case: "square" gives the item "Square", whose picture is 6 pixels
  // wide.
  EXPECT_EQ(result.width, 6 + TextWidth("x"));
  Render("<img src=\"square\" width=\"20\" height=\"30\">", true);
  // The width and height in the tag take the place of the picture's own size.
  EXPECT_EQ(result.width, 20);
  EXPECT_EQ(result.height, 30);
  Render("<img src=\"nothing\">", true);
  EXPECT_EQ(result.width, 0);
  // Sources with "://" are loaded once into the cache.
  Render("<img src=\"res://redsquare\"><img src=\"RES://REDSQUARE\">", true);
  // Both spellings of the source share one entry, yet each tag takes its 6 pixels, which gives the
  // 12 below.
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(result.width, 12);
  Render("<img src=\"http://www.example.org/p.gif\">", true);
  // The new source gets an entry of its own in the cache although it yields no picture, so the
  // count rises while the width is 0.
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_EQ(result.width, 0);
}

TEST_F(HTMLDraw, WordWrapKeepsLinesInsideTheRectangle) {
  params.word_wrap = true;
  const std::string text = "one two three four five six seven eight nine ten";
  // Room for three words and two pixels more, so the ten words need at least three lines.
  int room = TextWidth("one two three ") + 2;
  Render(text, true, RECT{0, 0, room, 300});
  // Wrapped lines leave no "\r" in the stripped text, unlike a "<br>".
  EXPECT_EQ(result.stripped, text);
  EXPECT_LE(result.width, room);
  EXPECT_GE(result.height, 3 * LineHeight());
  Render(text, false, RECT{0, 0, room, 300});
  for (const auto& t : canvas.texts) EXPECT_LE(t.rect.right, room) << t.text;
  // A word wider than the rectangle stays whole on its line.
  Render("abcdefghijklmnop", true, RECT{0, 0, 10, 300});
  EXPECT_EQ(result.height, LineHeight());
}

TEST_F(HTMLDraw, WithoutWordWrapALongLineIsCutWithAnEllipsis) {
  // A run wider than the rectangle counts whole and is drawn cut at the right edge.
  const std::string text = "a rather long text that does not fit<br>next";
  int room = TextWidth("a rather");
  Render(text, true, RECT{0, 0, room, 300});
  // Measuring reports the full width, past the rectangle's edge, so that a caller can see how much
  // room the text needs.
  EXPECT_EQ(result.width, TextWidth("a rather long text that does not fit"));
  EXPECT_EQ(result.height, 2 * LineHeight());
  Render(text, false, RECT{0, 0, room, 300});
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_NE(canvas.texts[0].flags & DT_END_ELLIPSIS, 0u);
  EXPECT_EQ(canvas.texts[0].rect.right, room);
  // A run that no longer fits behind others ends the line's width at the edge.
  room = TextWidth("a rather long");
  Render("a rather <b>long text</b> more", true, RECT{0, 0, room, 300});
  EXPECT_LE(result.width, room);
  Render("a rather <b>long text</b> more", false, RECT{0, 0, room, 300});
  // Only "a rather " and the bold run are drawn; " more" would start beyond the edge and is left
  // out.
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[1].text, "long text");
  EXPECT_EQ(canvas.texts[1].rect.right, room);
}

TEST_F(HTMLDraw, ParagraphAlignmentSubscriptsHiddenTextAndLists) {
  Render("<p align=\"right\">r</p><p align=\"center\">c</p>l", false, RECT{0, 0, 200, 300});
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_EQ(canvas.texts[0].rect.right, 200);
  // Centred means half of the remaining room on the left: a text 6 pixels wide in 200 would start
  // at 97.
  EXPECT_EQ(canvas.texts[1].rect.left, (200 - TextWidth("c")) / 2);
  // The end of a paragraph keeps its alignment for the lines after it, up to the next one.
  EXPECT_EQ(canvas.texts[2].rect.left, (200 - TextWidth("l")) / 2);
  Render("<p align=\"right\">r</p>s<br>t<br><p align=\"left\">l", false, RECT{0, 0, 200, 300});
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"r", "s", "t", "l"}));
  EXPECT_EQ(canvas.texts[1].rect.right, 200);
  EXPECT_EQ(canvas.texts[2].rect.right, 200);
  EXPECT_EQ(canvas.texts[3].rect.left, 0);

  Render("a<sup>2</sup>", true);
  // The raised text makes its line a quarter higher; with a line of 13 pixels that is 13 + 3 = 16.
  EXPECT_EQ(result.height, LineHeight() + LineHeight() / 4);
  Render("a<z>hidden</z>c", true);
  // Hidden text stays in the stripped text but takes no width.
  EXPECT_EQ(result.stripped, "ahiddenc");
  EXPECT_EQ(result.width, TextWidth("a") + TextWidth("c"));

  Render("<ul><li>one<li>two</ul>", false);
  std::vector<std::string> texts = DrawnTexts();
  ASSERT_EQ(texts.size(), 4u);  // bullet, "one", bullet, "two"
  EXPECT_EQ(canvas.texts[0].face, "Symbol");
  EXPECT_EQ(texts[1], "one");
  EXPECT_EQ(canvas.texts[1].rect.left, 24);  // one level in, after the bullet
  EXPECT_GT(canvas.texts[3].rect.bottom, canvas.texts[1].rect.bottom);
  Render("x<hr>y", false);
  // A rule is drawn as a single line and adds nothing to the stripped text.
  ASSERT_EQ(canvas.lines.size(), 1u);
  EXPECT_EQ(result.stripped, "xy");
}

TEST_F(HTMLDraw, ShadowBlinkBackgroundsAndRotation) {
  params.shadow_offset = 2;
  params.shadow_color = clSilver;
  Render("<shadow>s</shadow>t", false);
  // The shadowed text is drawn twice, the shadow first so that the text itself lies on top, moved
  // two pixels to the right and down.
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"s", "s", "t"}));
  EXPECT_EQ(canvas.texts[0].color, clSilver);
  EXPECT_EQ(canvas.texts[0].rect.left, canvas.texts[1].rect.left + 2);
  EXPECT_EQ(canvas.texts[0].rect.bottom, canvas.texts[1].rect.bottom + 2);
  EXPECT_EQ(canvas.texts[1].color, clBlack);

  // Blinking text vanishes into the background in the off phase.
  params.blink_phase = false;
  Render("<blink>b</blink>c", false);
  ASSERT_EQ(canvas.texts.size(), 2u);
  // White is the colour of the fixture's brush, that is, of the background.
  EXPECT_EQ(canvas.texts[0].color, clWhite);
  EXPECT_EQ(canvas.texts[1].color, clBlack);
  // Set back because the params carry over to the drawings below.
  params.blink_phase = true;

  // A font background is drawn behind its text; its end brings back the brush before it.
  Render("a<font bgcolor=\"clYellow\">b</font>c", false);
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_FALSE(canvas.texts[0].opaque);
  EXPECT_TRUE(canvas.texts[1].opaque);
  EXPECT_EQ(canvas.texts[1].brush, clYellow);
  EXPECT_EQ(canvas.texts[2].brush, clWhite);

  Render("<r a=\"90\">up</r>flat", false);
  ASSERT_EQ(canvas.texts.size(), 2u);
  // The escapement is in tenths of a degree, as in a Windows font, so 90 becomes 900.
  EXPECT_EQ(canvas.texts[0].escapement, 900);
  EXPECT_EQ(canvas.texts[1].escapement, 0);
}

// The end of a rotation selects the font from before it again: an enclosing rotation
// goes on, and what changed the font inside the rotation ends with it.
TEST_F(HTMLDraw, RotationEndsWithThePreviousFont) {
  // The first "</r>" ends bold and Arial together with the inner rotation and goes back to 45
  // degrees; the second goes back to none. The bold and font tags are never closed, so only the
  // end of the rotation can undo them.
  Render("<r a=\"45\">a<r a=\"90\"><b><font face=\"Arial\">b</r>c</r>d", false);
  ASSERT_EQ(DrawnTexts(), (std::vector<std::string>{"a", "b", "c", "d"}));
  struct Expected {
    int escapement;
    bool bold;
    const char* face;
  } expected[] = {{450, false, "Tahoma"}, {900, true, "Arial"}, {450, false, "Tahoma"}, {0, false, "Tahoma"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(canvas.texts[i].escapement, expected[i].escapement) << i;
    EXPECT_EQ((canvas.texts[i].style & fsBold) != 0, expected[i].bold) << i;
    EXPECT_EQ(canvas.texts[i].face, expected[i].face) << i;
  }
  // A rotation keeps the text colour; an end without a rotation changes nothing.
  Render("<font color=\"clRed\"><r a=\"90\">a</r>b<b></r>c", false);
  ASSERT_EQ(canvas.texts.size(), 3u);
  EXPECT_EQ(canvas.texts[1].color, clRed);
  EXPECT_EQ(canvas.texts[2].escapement, 0);
  EXPECT_NE(canvas.texts[2].style & fsBold, 0u);
}

TEST_F(HTMLDraw, ShellIconsAndLinkedImages) {
  // Icon sizes are asked of the system, since they depend on its settings.
  int small = ::GetSystemMetrics(SM_CXSMICON), large = ::GetSystemMetrics(SM_CXICON);
  Render("<img src=\"SSYS:C:\\\">", true);
  EXPECT_EQ(result.width, small);
  Render("<img src=\"LSYS:readme.txt\">", true);
  EXPECT_EQ(result.width, large);
  Render("<img src=\"SSYS:0\">", true);
  EXPECT_EQ(result.width, small);
  Render("<img src=\"SSYS:-3\">", true);
  // A negative icon index takes no room, unlike index 0 above.
  EXPECT_EQ(result.width, 0);

  TImageList images(nullptr);
  TBitmap picture;
  picture.SetSize(16, 16);
  images.Add(picture, nullptr);
  params.images = &images;
  // Five pixels into the image, which begins after the "x". The link has no text of its own, so
  // the image itself must react to the mouse.
  params.mouse_x = TextWidth("x") + 5;
  params.mouse_y = 5;
  EXPECT_TRUE(Render("x<a href=\"pic\"><img src=\"IDX:0\"></a>", false));
  EXPECT_EQ(result.anchor, "pic");
  // Now over the "x" before the link.
  params.mouse_x = 1;
  EXPECT_FALSE(Render("x<a href=\"pic\"><img src=\"IDX:0\"></a>", false));
  // Text behind a top-aligned image sits at the image's top (the line is the image's height).
  params.mouse_x = -1;
  Render("<img src=\"IDX:0\" align=\"top\">t", false);
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].rect.bottom, LineHeight());
  // The image list is a local and ends before the fixture, so its pointer is taken out of the
  // params.
  params.images = nullptr;
}

TEST_F(HTMLDraw, ParagraphBackgroundsFillTheirLines) {
  // Records each fill together with the brush colour at that moment, which the base recorder does
  // not keep.
  class TFillRecorder : public TRecordingCanvas {
   public:
    using TRecordingCanvas::TRecordingCanvas;
    void FillRect(const RECT& r) override {
      fills.push_back({r, Brush().Color()});
      TRecordingCanvas::FillRect(r);
    }
    std::vector<std::pair<RECT, TColor>> fills;
  } filler(bitmap);
  THTMLDrawResult drawn;
  // Called directly because Render always draws on the fixture's own canvas, which does not record
  // fills.
  DrawHTMLText(filler, "<p bgcolor=\"#00FF00\">one<br>two</p>three", RECT{0, 0, 300, 200}, params, drawn);
  ASSERT_GE(filler.fills.size(), 2u);
  EXPECT_EQ(filler.fills[0].second, clLime);
  EXPECT_EQ(filler.fills[0].first.bottom, 200);  // from the paragraph to the rectangle's end
  EXPECT_EQ(filler.fills[1].first.top, LineHeight());  // the next line filled anew
  EXPECT_EQ(filler.texts.back().text, "three");
}

// Malformed markup of every kind is laid out and drawn to its end: nothing hangs or fails.
TEST_F(HTMLDraw, ArbitraryMarkupEndsInBoundedTime) {
  // Halves of tags, unclosed values and numbers out of range, so that joining them at random gives
  // broken markup as well as valid tags.
  const char* pieces[] = {"<b>", "</b", "<i>", "</i>", "<u>", "<ul>", "</ul>", "</u>", "<li>", "<s>", "</s>",
                          "<sub>", "<sup>", "</sub>", "<shadow>", "</shadow>", "<z>", "</z>", "<br>", "<hr>",
                          "<p align=\"", "right", "center", "\">", "</p>", "<p bgcolor=\"#12", "<font color=\"",
                          "clRed", "#GG", "<font size=\"9999\">", "</font>", "<a href=\"", "</a>", "<img src=\"",
                          "IDX:", "-1", "SSYS:", "res://", "://", "<ind x=\"", "300", "<r a=\"", "<body bgcolor=\"",
                          "&amp;", "&lt;", "&nbsp;", "&", "<#", "<", ">", "\"", " ", "word ", "x", "\t"};
  // A fixed seed gives the same texts in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after a few steps, so they are dropped.
    return seed >> 8;
  };
  // Besides a normal and a narrow rectangle there is an empty one and one whose right and bottom
  // lie before its left and top.
  const RECT rects[] = {{0, 0, 300, 200}, {0, 0, 20, 200}, {0, 0, 0, 0}, {10, 10, 5, 5}};
  DWORD start = ::GetTickCount();
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    // From 0 to 23 pieces, so empty texts occur too.
    int count = static_cast<int>(next() % 24);
    for (int i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
    params.word_wrap = (round & 1) != 0;
    params.mouse_x = static_cast<int>(next() % 300);
    params.mouse_y = static_cast<int>(next() % 200);
    const RECT& rect = rects[round % std::size(rects)];
    // Each text is measured and then drawn with the same settings, so both ways through the
    // renderer are tried.
    Render(text, true, rect);
    EXPECT_GE(result.height, 0) << text;
    Render(text, false, rect);
  }
  // The unsigned difference stays right when the tick counter wraps around. The limit of one
  // minute is for all 1500 rounds together.
  EXPECT_LT(::GetTickCount() - start, 60000u);
}
