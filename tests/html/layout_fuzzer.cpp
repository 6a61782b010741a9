// Lays arbitrary bytes out as an HTML page at a width taken from the input, with fixed
// metrics; every word must end up with a box, and views anywhere on the page paint every
// word that they meet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "tests/html/fixed_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t width = (data[0] | (data[1] << 8)) % 501;
  TIpHtml document;
  try {
    document.ParseHtmlText(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  } catch (const Exception&) {
    return 0;
  }
  TFixedCanvas canvas;
  THtmlRect page;
  document.Layout(canvas, width, page);
  document.Render(canvas, {0, 0, page.right, page.bottom < 2000 ? page.bottom : 2000}, {0, 0});
  if (document.Body == nullptr) return 0;
  for (TIpHtmlElement* e : document.Body->ElementQueue) {
    if (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount == 0 && !e->Text.empty() && e->Box.IsEmpty()) std::abort();
  }
  // Painting a view anywhere on the page paints every word of the BODY that meets it.
  for (int32_t quarter = 0; quarter < 4; ++quarter) {
    const int32_t top = static_cast<int32_t>(int64_t{page.bottom} * quarter / 4);
    const THtmlRect view{0, top, page.right, top + 100};
    document.Render(canvas, view, {0, 0});
    std::unordered_set<const TIpHtmlElement*> painted;
    for (const auto& record : document.RectList) {
      if (record.box == record.element->Box) painted.insert(record.element);
    }
    for (TIpHtmlElement* e : document.Body->ElementQueue) {
      const THtmlRect& box = e->Box;
      bool meets = box.left < view.right && view.left < box.right && box.top < view.bottom && view.top < box.bottom;
      if (e->Kind == TIpHtmlElementKind::ekWord && e->BlankCount == 0 && meets && painted.count(e) == 0) std::abort();
    }
  }
  return 0;
}
