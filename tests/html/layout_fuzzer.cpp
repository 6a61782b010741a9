// Lays arbitrary bytes out as an HTML page at a width taken from the input, with fixed
// metrics; every word must end up with a box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
  return 0;
}
