// Client-side image maps under Wine (their circles and polygons are GDI regions), laid out
// with fixed metrics: the areas of a map named by USEMAP light up over the picture that
// names it first, found by their shapes; maps named by nothing, or empty, light up nothing;
// a new layout places the areas where the picture is now.
#include <gtest/gtest.h>

#include <string>

#include "html/html_node_classes.h"
#include "tests/html/fixed_page.h"
#include "tests/html/html_test_support.h"

namespace {

struct MapPage : html_test::FixedPage {
  explicit MapPage(std::string_view html) : FixedPage(html) {
    // No picture comes: the default picture stands in, in the size the IMG gives.
    doc->OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
        [](TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&) {});
  }
  // Lays out and paints (which places the pictures).
  void Show(int32_t width) {
    doc->Layout(canvas, width, page);
    doc->Render(canvas, {0, 0, width, 400}, {0, 0});
  }
  TIpHtmlNodeIMG* Image(size_t i) const { return doc->MapImgList.at(i); }
  // The HREF of the area under a point of a picture, "" for none.
  std::string HotAt(const TIpHtmlNodeIMG* image, int32_t x, int32_t y) {
    doc->MouseMove({image->PictureRect.left + x, image->PictureRect.top + y});
    auto* area = dynamic_cast<TIpHtmlNodeAREA*>(doc->HotNode);
    return area != nullptr ? area->HRef : std::string();
  }
};

}  // namespace

TEST(HtmlImageMaps, AreasLightUpByTheirShapes) {
  MapPage p("<BODY>text <IMG SRC=a USEMAP=#karte WIDTH=60 HEIGHT=60><IMG SRC=b USEMAP=#KARTE WIDTH=60 HEIGHT=60>"
            "<IMG SRC=c USEMAP=#leer WIDTH=60 HEIGHT=60>"
            "<MAP NAME=karte><AREA SHAPE=rect COORDS=0,0,20,20 HREF=eck>"
            "<AREA SHAPE=circle COORDS=40,40,10 HREF=kreis><AREA SHAPE=poly COORDS=0,59,20,40,20,59 HREF=drei>"
            "<AREA SHAPE=rect COORDS=30,0,60,20 NOHREF></MAP><MAP NAME=leer></MAP><MAP NAME=fremd>"
            "<AREA SHAPE=default HREF=nie></MAP>");
  p.Show(400);
  ASSERT_EQ(p.doc->MapImgList.size(), 3u);
  TIpHtmlNodeIMG* first = p.Image(0);
  EXPECT_EQ(p.HotAt(first, 5, 5), "eck");
  EXPECT_EQ(p.HotAt(first, 40, 40), "kreis");
  EXPECT_EQ(p.HotAt(first, 31, 31), "");  // inside the circle's box, outside the circle
  EXPECT_EQ(p.HotAt(first, 15, 55), "drei");
  EXPECT_EQ(p.HotAt(first, 2, 42), "");  // inside the triangle's box, outside the triangle
  EXPECT_EQ(p.HotAt(first, 45, 5), "");  // an area without HREF
  // The map serves the picture that names it first; the others find nothing, and neither
  // does a map no picture names.
  for (size_t i : {1, 2}) {
    for (int32_t xy : {5, 40, 55}) EXPECT_EQ(p.HotAt(p.Image(i), xy, xy), "") << i << " " << xy;
  }
  // Another width moves the pictures: the areas go with them.
  p.Show(70);
  EXPECT_EQ(p.Image(0)->PictureRect.left, 0);
  EXPECT_EQ(p.HotAt(first, 5, 5), "eck");
  EXPECT_EQ(p.HotAt(first, 40, 40), "kreis");
  p.doc->MouseMove({first->PictureRect.left + 40, first->PictureRect.top - 5});
  EXPECT_EQ(p.doc->HotNode, nullptr);
}

// A new layout frees the shapes but leaves the hot area hot: the mouse resting on it finds
// the same area again (no change to report), and a click there is still a click on it.
TEST(HtmlImageMaps, ANewLayoutLeavesTheHotAreaHot) {
  MapPage p("<BODY><IMG SRC=a USEMAP=#karte WIDTH=60 HEIGHT=60>"
            "<MAP NAME=karte><AREA SHAPE=rect COORDS=0,0,20,20 HREF=eck></MAP>");
  p.Show(400);
  TIpHtmlNodeIMG* image = p.Image(0);
  ASSERT_EQ(p.HotAt(image, 5, 5), "eck");
  TIpHtmlNode* hot = p.doc->HotNode;
  p.Show(300);
  EXPECT_EQ(p.doc->HotNode, hot);
  EXPECT_EQ(p.HotAt(image, 5, 5), "eck");
  EXPECT_EQ(p.doc->HotNode, hot);
  EXPECT_EQ(p.HotAt(image, 30, 30), "");
}

// A mapped picture below the first view is placed by the paint that first shows it: the
// areas built before (at the first move over the page) go where the picture is then.
TEST(HtmlImageMaps, AreasFollowAPictureFirstPaintedLater) {
  MapPage p("<BODY><IMG SRC=x WIDTH=100 HEIGHT=300><BR><IMG SRC=a USEMAP=#karte WIDTH=60 HEIGHT=60>"
            "<MAP NAME=karte><AREA SHAPE=rect COORDS=0,0,20,20 HREF=eck></MAP>");
  p.doc->Layout(p.canvas, 400, p.page);
  p.doc->Render(p.canvas, {0, 0, 400, 100}, {0, 0});
  p.doc->MouseMove({5, 5});  // over the tall picture at the top
  EXPECT_EQ(p.doc->HotNode, nullptr);
  p.doc->Render(p.canvas, {0, 250, 400, 400}, {0, 0});
  TIpHtmlNodeIMG* image = p.Image(0);
  ASSERT_GT(image->PictureRect.top, 250);
  EXPECT_EQ(p.HotAt(image, 5, 5), "eck");
  EXPECT_EQ(p.HotAt(image, 30, 30), "");
  p.doc->MouseMove({5, 5});
  EXPECT_EQ(p.doc->HotNode, nullptr);
}

// A new layout places the areas where the picture lies before it is painted again: a
// picture moved out of view leaves no area behind where it was.
TEST(HtmlImageMaps, AreasMoveWithTheLayoutBeforeAPaint) {
  MapPage p("<BODY>aaaa bbbb cccc dddd eeee ffff gggg hhhh <IMG SRC=a USEMAP=#karte WIDTH=60 HEIGHT=60>"
            "<MAP NAME=karte><AREA SHAPE=rect COORDS=0,0,60,60 HREF=eck></MAP>");
  p.Show(600);
  TIpHtmlNodeIMG* image = p.Image(0);
  const THtmlRect before = image->PictureRect;
  ASSERT_EQ(image->LaidOutPictureRect(), before);
  EXPECT_EQ(p.HotAt(image, 5, 5), "eck");
  p.doc->Layout(p.canvas, 70, p.page);  // the words wrap, two to a line: the picture goes down
  const THtmlRect now = image->LaidOutPictureRect();
  ASSERT_GT(now.top, before.top);
  ASSERT_LE(now.right, before.left);
  p.doc->MouseMove({before.left + 5, before.top + 5});
  EXPECT_EQ(p.doc->HotNode, nullptr);
  p.doc->MouseMove({now.left + 5, now.top + 5});
  auto* area = dynamic_cast<TIpHtmlNodeAREA*>(p.doc->HotNode);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->HRef, "eck");
}
