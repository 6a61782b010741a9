// Lays arbitrary bytes out as an HTML page at a width taken from the input, with fixed
// metrics; every word must end up with a box, and views anywhere on the page paint every
// word that they meet. The mouse then moves over the page: the link it finds at each point
// is the first of the AnchorList whose children report a rectangle holding the point
// (checked on pages of a few links). Selections between points are painted and copied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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
  const bool check = document.AnchorList.size() <= 64;
  std::vector<std::vector<THtmlRect>> reported;
  for (TIpHtmlNodeA* anchor : document.AnchorList) {
    if (!check) break;
    reported.emplace_back();
    anchor->ReportDrawRects([](void* list, const THtmlRect& r) { static_cast<std::vector<THtmlRect>*>(list)->push_back(r); },
                            &reported.back());
  }
  // Points spread over the page, and a corner of each rectangle a link reports.
  std::vector<THtmlPoint> points;
  for (int k = 0; k < 64; ++k) {
    points.push_back({static_cast<int32_t>(k % 8) * (page.right + 1) / 8 + k, static_cast<int32_t>(k / 8) * (page.bottom + 1) / 8 + k});
  }
  for (const auto& rects : reported) {
    for (const THtmlRect& r : rects) {
      if (points.size() < 512) points.push_back({r.left, r.top});
    }
  }
  // Selections between points of the page: painted and copied.
  for (size_t k = 0; k + 1 < points.size() && k < 16; k += 2) {
    document.SetSelection(points[k], points[points.size() - 1 - k]);
    document.Render(canvas, {0, 0, page.right, page.bottom < 2000 ? page.bottom : 2000}, {0, 0});
    std::string copied;
    document.HtmlNode->AppendSelection(copied);
  }
  for (THtmlPoint p : points) {
    document.MouseMove(p);
    if (!check) continue;
    TIpHtmlNode* expected = nullptr;
    for (size_t i = 0; i < reported.size() && expected == nullptr; ++i) {
      for (const THtmlRect& r : reported[i]) {
        if (!r.IsZero() && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) expected = document.AnchorList[i];
      }
    }
    if (dynamic_cast<TIpHtmlNodeA*>(document.HotNode) != expected) std::abort();
  }
  return 0;
}
