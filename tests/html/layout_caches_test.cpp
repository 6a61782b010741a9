// The layout caches are kept between layouts at different widths and reset when the
// canvas changes: words, blocks and tables are measured again with the new canvas.
#include <gtest/gtest.h>

#include "html/html_node_classes.h"
#include "tests/html/fixed_canvas.h"
#include "tests/html/html_test_support.h"

namespace {

// Fixed metrics with every character 10 pixels wide.
class TWideCanvas : public TFixedCanvas {
 public:
  THtmlSize TextExtent(std::string_view text) override {
    ++extent_calls;
    return {static_cast<int32_t>(text.size()) * 10, kAscent + kDescent};
  }
};

TIpHtmlNodeTABLE* FirstTable(TIpHtml& doc) {
  TIpHtmlNodeTABLE* table = nullptr;
  doc.HtmlNode->EnumChildren(
      [&table](TIpHtmlNode* node, void*) {
        if (table == nullptr) table = dynamic_cast<TIpHtmlNodeTABLE*>(node);
      },
      nullptr);
  return table;
}

}  // namespace

TEST(HtmlLayoutCaches, ANewCanvasMeasuresTablesAgain) {
  auto doc = html_test::Parse("<TABLE><TR><TD>aa<TD>bbbb</TABLE>x");
  doc->MarginWidth = doc->MarginHeight = 0;
  TFixedCanvas narrow;
  TWideCanvas wide;
  THtmlRect page;
  doc->Layout(narrow, 300, page);
  TIpHtmlNodeTABLE* table = FirstTable(*doc);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->CalcMinWidth, 56);  // 12 + 24 and the overhead of 20
  EXPECT_EQ(table->Element->Box.Width(), 56);
  int narrow_calls = narrow.extent_calls;
  doc->Layout(narrow, 200, page);  // another width: nothing is measured again
  EXPECT_EQ(narrow.extent_calls, narrow_calls);

  doc->Layout(wide, 200, page);  // the same width on a new canvas
  EXPECT_GT(wide.extent_calls, 0);
  EXPECT_EQ(table->CalcMinWidth, 80);  // 20 + 40 and the overhead
  EXPECT_EQ(table->CalcMaxWidth, 80);
  EXPECT_EQ(table->Element->Box.Width(), 80);
  EXPECT_EQ(table->Columns.Values(&THtmlColumnRuns::Run::width), (std::vector<int32_t>{20, 40}));
}

// A block laid out again at the same place and width with other properties is laid out
// anew, not moved: its lines follow the new alignment.
TEST(HtmlLayoutCaches, OtherPropertiesLayTheBlockOutAgain) {
  auto doc = html_test::Parse("<P>ab</P>");
  doc->MarginWidth = doc->MarginHeight = 0;
  TFixedCanvas canvas;
  THtmlRect page;
  doc->Layout(canvas, 300, page);
  TIpHtmlNodeBlock* body = doc->Body;
  ASSERT_NE(body, nullptr);
  auto word_left = [&] {
    int32_t left = -1;
    doc->HtmlNode->EnumChildren(
        [&left](TIpHtmlNode* node, void*) {
          if (auto* block = dynamic_cast<TIpHtmlNodeBlock*>(node)) {
            for (TIpHtmlElement* e : block->ElementQueue) {
              if (e->Kind == TIpHtmlElementKind::ekWord && e->Text == "ab") left = e->Box.left;
            }
          }
        },
        nullptr);
    return left;
  };
  EXPECT_EQ(word_left(), 0);
  TIpHtmlProps centred(doc->PropStore());
  centred.Assign(*body->Props);
  centred.SetAlignment(TIpHtmlAlign::haCenter);
  body->Layout(centred, body->PageRect);
  EXPECT_EQ(word_left(), 150 - 6);
}
