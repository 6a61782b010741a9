// A parsed page without margins, laid out on the fixed-metrics canvas.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "html/html_node_classes.h"
#include "tests/html/fixed_canvas.h"
#include "tests/html/html_test_support.h"

namespace html_test {

struct FixedPage {
  std::unique_ptr<TIpHtml> doc;
  TFixedCanvas canvas;
  THtmlRect page;

  explicit FixedPage(std::string_view html) : doc(Parse(html)) { doc->MarginWidth = doc->MarginHeight = 0; }
  void Layout(int32_t width) { doc->Layout(canvas, width, page); }
  // The box of the first word `text` of any block, empty when there is none.
  THtmlRect WordBox(const std::string& text) const {
    THtmlRect found;
    doc->HtmlNode->EnumChildren(
        [&](TIpHtmlNode* node, void*) {
          TIpHtmlNodeBlock* block = node->AsBlock();
          if (block == nullptr || !found.IsZero()) return;
          for (TIpHtmlElement* e : block->ElementQueue) {
            if (e->Kind == TIpHtmlElementKind::ekWord && e->Text == text) {
              found = e->Box;
              return;
            }
          }
        },
        nullptr);
    return found;
  }
};

}  // namespace html_test
