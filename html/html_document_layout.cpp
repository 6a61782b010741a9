// The run-time half of the document: default render properties, layout of the BODY to a
// width, painting of the visible page part, and the page-to-screen mapping.
#include <algorithm>

#include "framework/char_case.h"
#include "html/html_canvas.h"
#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "html/html_selection.h"

namespace {

// Restores CanPaint however a layout ends, so a failed layout never leaves the page
// unpaintable.
class CanPaintGuard {
 public:
  // The destructor sets true, not the earlier value. That works because Layout returns at once
  // when CanPaint is already false, so guards do not nest.
  explicit CanPaintGuard(bool& can_paint) : can_paint_(can_paint) { can_paint_ = false; }
  ~CanPaintGuard() { can_paint_ = true; }

 private:
  bool& can_paint_;
};

}  // namespace

// Layout and Render both call this before handing the props to the Body. Every value is written
// again each time, so a colour of an earlier BODY cannot linger.
void TIpHtml::SetDefaultProps() {
  TIpHtmlProps& p = DefaultProps();
  p.SetFontName("Times New Roman");
  p.SetFontSize(12);
  p.SetBaseFontSize(3);
  p.SetFontBaseline(0);
  p.SetVAlignment(TIpHtmlVAlign3::hva3Baseline);
  p.SetFontStyle(0);
  p.SetAlignment(TIpHtmlAlign::haLeft);
  p.SetFontColor(TextColor);
  p.SetLinkColor(LinkColor);
  p.SetVLinkColor(VLinkColor);
  p.SetALinkColor(ALinkColor);
  p.SetBgColor(kNoHtmlColor);
  p.SetPreformatted(false);
  p.SetNoBreak(false);
  // kNoHtmlColor means that the BODY names no such colour, and the document's own stays.
  if (Body != nullptr) {
    if (Body->Text() != kNoHtmlColor) p.SetFontColor(Body->Text());
    if (Body->Link() != kNoHtmlColor) p.SetLinkColor(Body->Link());
    if (Body->VLink() != kNoHtmlColor) p.SetVLinkColor(Body->VLink());
    if (Body->ALink() != kNoHtmlColor) p.SetALinkColor(Body->ALink());
    if (Body->BgColor() != kNoHtmlColor) p.SetBgColor(Body->BgColor());
  }
}

bool TIpHtml::IsVisited(const std::string& url) {
  if (!url.empty() && url[0] == '#') return true;
  bool visited = false;
  // The part from # on is cut: "a.htm#x" asks about "a.htm". Without a handler the answer stays
  // false.
  OnVisitedQuery(this, url.substr(0, url.find('#')), visited);
  return visited;
}

// Layout calls this when the canvas differs from the last one, since measurements belong to the
// canvas they were made with. Elements are reached through the pool, and blocks, tables and
// pictures by a walk of the tree.
void TIpHtml::ResetLayoutCaches() {
  ResetPropCache();
  DropAnchorAreas();
  pool_->ForEachItem([](void* item) {
    auto* element = static_cast<TIpHtmlElement*>(item);
    element->Extent = {};
    element->MeasuredFont = nullptr;
    element->Box = {};
    // tbNone says that the word has no trailing blank, so it must survive; tbApart turns hidden in
    // step with the table cleared below.
    if (element->TrailingBlank != TIpHtmlTrailingBlank::tbNone) element->TrailingBlank = TIpHtmlTrailingBlank::tbHidden;
    element->BlankWidth = 0;
  });
  apart_blanks_.clear();
  if (HtmlNode == nullptr) return;
  // Tables and pictures are inline objects: only those need asking which they are.
  auto forget = [](auto& self, TIpHtmlNode* node) -> void {
    if (TIpHtmlNodeBlock* block = node->AsBlock()) {
      block->MinWidth = block->MaxWidth = -1;
      block->LastHeightWidth = block->LastHeight = 0;
      block->InvalidateLayout();
    } else if (node->AsAlignInline() != nullptr) {
      if (auto* table = dynamic_cast<TIpHtmlNodeTABLE*>(node)) {
        table->ForgetSize();
      } else if (auto* image = dynamic_cast<TIpHtmlNodeIMG*>(node)) {
        image->ForgetSize();
      }
    }
    // Not an else branch: a block or table can have children too, and their caches must go as
    // well.
    if (TIpHtmlNodeMulti* multi = node->AsMulti()) {
      for (int k = 0; k < multi->ChildCount(); ++k) self(self, multi->ChildNode(k));
    }
  };
  forget(forget, HtmlNode);
}

// The page can grow wider than the client. With width 300, margins of 10 and a minimum content
// width of 400, w is 420, the content spans 10 to 410 and the page ends at 420. A content height
// of 500 puts the content's bottom at 510 and the page's at 520. Without a Body the page is empty;
// a call during a running layout leaves page_rect untouched.
void TIpHtml::Layout(TIpHtmlCanvas& canvas, int32_t width, THtmlRect& page_rect) {
  if (!CanPaint) return;
  CanPaintGuard guard(CanPaint);
  PageRect = {};
  if (&canvas != last_canvas_) ResetLayoutCaches();
  SetDefaultProps();
  LayoutWidth = width;
  Target = &canvas;
  if (Body != nullptr) {
    int32_t min = 0, max = 0;
    Body->CalcMinMaxWidth(DefaultProps(), min, max);
    int64_t w = std::max<int64_t>(width, int64_t{min} + 2 * int64_t{MarginWidth});
    // Stopping at half the range leaves room to add to coordinates without overflow.
    if (w > INT32_MAX / 2) w = INT32_MAX / 2;
    int32_t h = Body->GetHeight(DefaultProps(), static_cast<int32_t>(w - 2 * MarginWidth));
    THtmlRect r{MarginWidth, MarginHeight, static_cast<int32_t>(w - MarginWidth),
                static_cast<int32_t>(std::min<int64_t>(int64_t{MarginHeight} + h, INT32_MAX))};
    DropAnchorAreas();
    ResetAreas();
    Body->Layout(DefaultProps(), r);
    PageRect = {MarginWidth, MarginHeight, static_cast<int32_t>(w),
                static_cast<int32_t>(std::min<int64_t>(int64_t{h} + 2 * MarginHeight, INT32_MAX))};
  }
  // Set last, so that after a layout that throws on a new canvas, the next one on that canvas
  // clears the caches again.
  last_canvas_ = &canvas;
  page_rect = PageRect;
}

void TIpHtml::Render(TIpHtmlCanvas& canvas, const THtmlRect& view_rect, THtmlPoint origin) {
  Render(canvas, view_rect, origin, view_rect);
}

void TIpHtml::Render(TIpHtmlCanvas& canvas, const THtmlRect& view_rect, THtmlPoint origin, const THtmlRect& paint_rect) {
  PagePaintRect = paint_rect;
  ClientOrigin = origin;
  ClientWidth = view_rect.Width();
  ClientHeight = view_rect.Height();
  THtmlRect client{origin.x, origin.y, origin.x + ClientWidth, origin.y + ClientHeight};
  // A paint that arrives while a layout runs gets plain white, as the boxes are still changing;
  // PageViewRect and RectList keep their old values.
  if (!CanPaint) {
    canvas.FillRect(client, 0xFFFFFF);
    return;
  }
  SetDefaultProps();
  PageViewRect = view_rect;
  Target = &canvas;
  RectList.clear();
  BeginPaintObjects();
  if (Body != nullptr) {
    Body->Render(DefaultProps());
  } else {
    canvas.FillRect(client, 0xFFFFFF);
  }
  EndPaintObjects();
  PaintSelection(canvas);
}

// With the view 0, 100, 300, 400 shown at 5, 5, the page box 10, 90, 60, 120 is cut to 10, 100,
// 60, 120 and lands on 15, 5, 65, 25.
bool TIpHtml::MapPageRect(const THtmlRect& page, THtmlRect& screen) const {
  if (page.IsZero()) return false;
  THtmlRect visible{std::max(page.left, PageViewRect.left), std::max(page.top, PageViewRect.top),
                    std::min(page.right, PageViewRect.right), std::min(page.bottom, PageViewRect.bottom)};
  if (visible.IsEmpty()) return false;
  int64_t dx = int64_t{ClientOrigin.x} - PageViewRect.left, dy = int64_t{ClientOrigin.y} - PageViewRect.top;
  screen = {static_cast<int32_t>(visible.left + dx), static_cast<int32_t>(visible.top + dy),
            static_cast<int32_t>(visible.right + dx), static_cast<int32_t>(visible.bottom + dy)};
  return !screen.IsEmpty();
}

THtmlPoint TIpHtml::MapPagePoint(THtmlPoint point) const {
  return {static_cast<int32_t>(int64_t{point.x} - PageViewRect.left + ClientOrigin.x),
          static_cast<int32_t>(int64_t{point.y} - PageViewRect.top + ClientOrigin.y)};
}

void TIpHtml::SetSelection(THtmlPoint start, THtmlPoint end) {
  AllSelected = false;
  // Points are ordered by y first, then by x: a drag from 50, 40 to 10, 20 is swapped.
  if (end.y < start.y || (end.y == start.y && end.x < start.x)) std::swap(start, end);
  SelStart = start;
  SelEnd = end;
  // The whole visible client area, in screen coordinates, shows the new selection.
  if (Body != nullptr) {
    InvalidateRect({ClientOrigin.x, ClientOrigin.y, ClientOrigin.x + ClientWidth, ClientOrigin.y + ClientHeight});
  }
}

void TIpHtml::PaintSelection(TIpHtmlCanvas& canvas) {
  if (!AllSelected && (SelStart.x < 0 || SelEnd.x < 0)) return;
  TIpHtmlSelection selection(*this);
  const TIpHtmlNodeBlock* block = nullptr;
  TIpHtmlSelection::Range range;
  for (const RectRecord& record : RectList) {
    // The range is worked out once per run of records from the same block; a block met again later
    // is asked again.
    if (record.block != block) {
      block = record.block;
      range = selection.RangeOf(*record.block);
    }
    if (range.Empty()) continue;
    // Objects are listed without a place, so theirs is looked up in the block.
    const size_t place = record.place != TIpHtmlSelection::kNoPlace ? record.place
                                                                     : selection.PlaceOf(*record.block, record.element);
    THtmlRect screen;
    if (range.Holds(place) && MapPageRect(record.box, screen)) canvas.InvertRect(screen);
  }
}

const TIpHtmlAnchorAreas& TIpHtml::AnchorAreas() {
  if (!anchor_areas_.Known() && CanPaint) anchor_areas_.Gather(*this);
  return anchor_areas_;
}

// Anchors win over map areas, and a painted word is looked up only where neither lies. HotNode may
// be an anchor or an AREA, hence the casts: only an anchor gets SetHot, and the old one is turned
// off before the new one lights up.
void TIpHtml::MouseMove(THtmlPoint point) {
  HotPoint = {-1, -1};
  if (TIpHtmlNodeA* anchor = AnchorAt(point)) {
    if (anchor != HotNode) {
      if (auto* old = dynamic_cast<TIpHtmlNodeA*>(HotNode)) old->SetHot(false);
      HotNode = anchor;
      anchor->SetHot(true);
    }
    HotPoint = anchor->HotPointFor(point);
    return;
  }
  if (TIpHtmlNodeAREA* area = AreaAt(point)) {
    if (area == HotNode) return;
    if (auto* old = dynamic_cast<TIpHtmlNodeA*>(HotNode)) old->SetHot(false);
    HotNode = area;
    return;
  }
  if (auto* old = dynamic_cast<TIpHtmlNodeA*>(HotNode)) old->SetHot(false);
  HotNode = nullptr;
  CurElement = nullptr;
  for (const RectRecord& record : RectList) {
    const THtmlRect& b = record.box;
    // Right and bottom edges lie outside, so x = 50 between boxes 10 to 50 and 50 to 90 hits only
    // the second.
    if (point.x >= b.left && point.x < b.right && point.y >= b.top && point.y < b.bottom) {
      CurElement = record.element;
      break;
    }
  }
}

TIpHtmlNodeA* TIpHtml::FindAnchor(const std::string& name) {
  // As a sorted string list finds a name: without regard to case.
  auto same = [&name](const std::string& other) {
    if (other.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (AnsiUpperChar(other[i]) != AnsiUpperChar(name[i])) return false;
    }
    return true;
  };
  // Names may repeat in the list; the entry added first wins.
  for (const auto& entry : NameList) {
    if (same(entry.first)) return entry.second;
  }
  return nullptr;
}
