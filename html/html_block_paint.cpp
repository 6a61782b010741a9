// Painting a block's laid-out queue, the BODY's page colour, bullets and rules, and the
// selected text of a block.
#include <algorithm>
#include <optional>

#include "html/html_canvas.h"
#include "html/html_document.h"
#include "html/html_entities.h"
#include "html/html_font_state.h"
#include "html/html_node_classes.h"
#include "html/html_scoped_flag.h"
#include "html/html_selection.h"

namespace {

using Kind = TIpHtmlElementKind;

// Walks a block's laid-out elements in queue order, either to draw them or to gather their
// selected text. Render prepares the queue before PaintQueue draws it, and PaintQueue lists the
// text boxes in view with the document as it goes. Both walks number places alike: element k has
// place 2k and the blank after it 2k+1. Boxes are in page coordinates and are mapped to the target
// just before drawing. Objects in the queue are passed on to their owner nodes, which draw or add
// text themselves.
bool Meets(const THtmlRect& a, const THtmlRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void TIpHtmlNodeBlock::Render(const TIpHtmlProps& props) {
  PrepareQueue(props);
  PaintQueue();
}

void TIpHtmlNodeBlock::PaintQueue() {
  TIpHtml& doc = *Owner;
  TIpHtmlCanvas& canvas = *doc.Target;
  TIpHtmlFontState fonts(doc);
  const TIpHtmlPropB* colours = nullptr;
  bool top_level = ParentBlock() == nullptr;
  auto apply = [&](const TIpHtmlProps* props) {
    // An element without properties keeps the font and colour of the one before it.
    if (props == nullptr) return;
    fonts.Apply(props);
    // Compares records by address, so the canvas is told a colour only when the record changes.
    if (props->PropB != colours) {
      colours = props->PropB;
      canvas.SetTextColor(colours->FontColor);
    }
  };
  apply(Props);
  // A word outside the part being painted is listed, not drawn.
  auto paint_text = [&](TIpHtmlElement* e, size_t place, const THtmlRect& box, std::string_view text) {
    if (Meets(box, doc.PagePaintRect)) {
      fonts.SelectOnTarget();
      THtmlPoint at = doc.MapPagePoint({box.left, box.top});
      canvas.TextOut(at.x, at.y, text);
    }
    doc.AddRect(box, e, this, place);
  };
  // Nothing of a top-level block's queue shows behind its end: it lies lower.
  const size_t end = top_level ? std::min(PaintEnd(doc.PageViewRect.bottom), ElementQueue.size()) : ElementQueue.size();
  static const std::vector<std::pair<size_t, THtmlRect>> no_hyphens;
  const auto& hyphens = marks_ ? marks_->hyphen_boxes : no_hyphens;
  size_t next_hyphen = 0;
  // Works only for rising k, since next_hyphen never goes back, and needs the boxes sorted by
  // queue index. With boxes for 4 and 9, k = 9 steps past the first; k = 7 finds none and gets an
  // empty box.
  auto hyphen_box = [&](size_t k) {
    while (next_hyphen < hyphens.size() && hyphens[next_hyphen].first < k) ++next_hyphen;
    return next_hyphen < hyphens.size() && hyphens[next_hyphen].first == k ? hyphens[next_hyphen].second : THtmlRect{};
  };
  for (size_t k = 0; k < end; ++k) {
    TIpHtmlElement* e = ElementQueue[k];
    // Must come before the visibility test: a later element without properties relies on these
    // even if this one is out of view.
    apply(e->Props);
    THtmlRect blank = doc.TrailingBlankBox(*e);
    bool blank_meets = Meets(blank, doc.PageViewRect);
    const THtmlRect box = e->Kind == Kind::ekSoftHyphen ? hyphen_box(k) : e->Box;
    if (!Meets(box, doc.PageViewRect)) {
      // The blank has its own box and may be in view although its word is not.
      if (blank_meets) paint_text(e, 2 * k + 1, blank, " ");
      continue;
    }
    switch (e->Kind) {
      case Kind::ekWord:
        paint_text(e, 2 * k, e->Box, NbspToSpace(e->Text));
        if (blank_meets) paint_text(e, 2 * k + 1, blank, " ");
        break;
      case Kind::ekSoftHyphen:
        paint_text(e, 2 * k, box, "-");
        break;
      case Kind::ekObject:
        if (TIpHtmlNodeAlignInline* object = TIpHtmlNode::AsAlignInline(e->Owner)) object->Draw(*this);
        // The object may have left another font and colour on the canvas, so what is remembered
        // here no longer holds.
        fonts.Forget();
        colours = nullptr;
        break;
      default:
        break;
    }
  }
}

void TIpHtmlNodeBlock::Invalidate() {
  THtmlRect screen;
  if (Owner->MapPageRect(PageRect, screen)) Owner->InvalidateRect(screen);
}

// Binary search over boxes sorted by queue index. A hyphen that is not shown has no entry: with
// entries 4 and 9, index 7 lands on 9, does not match and gives an empty box.
THtmlRect TIpHtmlNodeBlock::ShownHyphenBox(size_t index) const {
  if (!marks_) return {};
  const auto& hyphens = marks_->hyphen_boxes;
  auto at = std::lower_bound(hyphens.begin(), hyphens.end(), index,
                             [](const std::pair<size_t, THtmlRect>& h, size_t k) { return h.first < k; });
  return at != hyphens.end() && at->first == index ? at->second : THtmlRect{};
}

void TIpHtmlNodeBlock::AppendSelection(std::string& text) {
  TIpHtml& doc = *Owner;
  // A negative x in either end means that nothing is selected, unless the whole document is.
  if (!doc.AllSelected && (doc.SelStart.x < 0 || doc.SelEnd.x < 0)) return;
  // The blocks that this one asks in turn read the same selection.
  std::optional<TIpHtmlSelection> own;
  TIpHtmlSelection* selection = doc.CopiedSelection;
  // Only the outermost block builds a selection. It is declared before the scoped pointer and so
  // outlives it.
  if (selection == nullptr) selection = &own.emplace(doc);
  THtmlScopedValue<TIpHtmlSelection*> copying(doc.CopiedSelection, selection);
  const TIpHtmlSelection::Range range = selection->RangeOf(*this);
  if (range.Empty()) {
    // Nothing of its own: the selection may start in a block of one of its objects.
    if (!selection->StartsInside(*this)) return;
    for (TIpHtmlElement* element : ElementQueue) {
      if (element->Kind == Kind::ekObject && element->Owner != nullptr) element->Owner->AppendSelection(text);
    }
    return;
  }
  // Even places always exist; an odd one only when the element has a trailing blank.
  auto is_place = [&](size_t p) { return p % 2 == 0 || ElementQueue[p / 2]->TrailingBlank != TIpHtmlTrailingBlank::tbNone; };
  auto box_at = [&](size_t p) {
    const TIpHtmlElement& element = *ElementQueue[p / 2];
    return p % 2 == 0 ? element.Box : doc.TrailingBlankBox(element);
  };
  // A place lies on a new line when it begins at or below the bottom of every box of the
  // line before: words of other sizes, raised words and pictures lie on the same line as
  // the words round them. A float lies beside the lines.
  int32_t line_bottom = 0;
  // have_line tells that line_bottom is valid; added tells that this block has put a word or blank
  // on the current line.
  bool have_line = false, added = false;
  auto ends_line = [&] { return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; };
  auto is_float = [](const TIpHtmlElement& element) {
    TIpHtmlNodeAlignInline* object = element.Kind == Kind::ekObject ? TIpHtmlNode::AsAlignInline(element.Owner) : nullptr;
    return object != nullptr &&
           (object->Align() == TIpHtmlImageAlign::hiaLeft || object->Align() == TIpHtmlImageAlign::hiaRight);
  };
  for (size_t p = range.first; p < range.last; ++p) {
    if (!is_place(p)) continue;
    TIpHtmlElement& element = *ElementQueue[p / 2];
    THtmlRect box = box_at(p);
    if (box.bottom != 0 && !(p % 2 == 0 && is_float(element))) {
      // After boxes ending at 16 and 20, line_bottom is 20: a box with top 18 is still on the
      // line, one with top 20 starts a new one.
      const bool new_line = have_line && box.top >= line_bottom;
      // The line end is written only when the next line begins, so the last line gets none here,
      // and none is doubled after a nested block that ended with one.
      if (new_line && added && !ends_line()) text += "\r\n";
      if (new_line) added = false;
      line_bottom = new_line || !have_line ? box.bottom : std::max(line_bottom, box.bottom);
      have_line = true;
    }
    if (p % 2 == 1) {
      text += ' ';
      added = true;
    } else if (element.Kind == Kind::ekWord) {
      text += NbspToSpace(element.Text);
      added = true;
    } else if (element.Kind == Kind::ekObject) {
      if (element.Owner != nullptr) element.Owner->AppendSelection(text);
    } else if (element.Kind >= Kind::ekSoftBreak && element.Kind <= Kind::ekClearBoth) {
      if (!ends_line()) text += "\r\n";
      added = false;
    }
  }
}

void TIpHtmlNodeBODY::Render(const TIpHtmlProps& props) {
  TIpHtml& doc = *Owner;
  THtmlRect client{doc.ClientOrigin.x, doc.ClientOrigin.y, doc.ClientOrigin.x + doc.ClientWidth,
                   doc.ClientOrigin.y + doc.ClientHeight};
  // Also under a background picture: where it is transparent, or while it is missing, the
  // page colour shows.
  doc.Target->FillRect(client, BgColor() != kNoHtmlColor ? BgColor() : 0xFFFFFF);
  // The order matters: colour first, then the picture over it, then the contents on top.
  if (!background_.empty()) PaintBackgroundPicture();
  TIpHtmlNodeBlock::Render(props);
}

void TIpHtmlNodeLI::Draw(TIpHtmlNodeBlock&) {
  THtmlRect screen;
  if (!Owner->MapPageRect(Element->Box, screen)) return;
  THtmlPoint at = Owner->MapPagePoint({Element->Box.left, Element->Box.top});
  // The bullet is 7 by 7 target pixels from the mapped corner, whatever the size of the element's
  // box.
  THtmlRect bullet{at.x, at.y, at.x + 7, at.y + 7};
  TColor colour = Props->FontColor();
  switch (ListType()) {
    case TIpHtmlULType::ulDisc: Owner->Target->Ellipse(bullet, colour, colour); break;
    case TIpHtmlULType::ulSquare: Owner->Target->FillRect(bullet, colour); break;
    case TIpHtmlULType::ulCircle: Owner->Target->Ellipse(bullet, colour, kNoHtmlColor); break;
  }
}

void TIpHtmlNodeHR::Draw(TIpHtmlNodeBlock&) {
  THtmlSize size = GetDimensions(0);
  THtmlRect page{Element->Box.left, Element->Box.top, Element->Box.left + size.cx, Element->Box.top + size.cy};
  THtmlRect s;
  if (!Owner->MapPageRect(page, s)) return;
  TIpHtmlCanvas& canvas = *Owner->Target;
  // The shaded look needs both no NOSHADE and no colour; a given colour always paints a flat bar.
  if (!NoShade && Color == kNoHtmlColor) {
    canvas.FillRect(s, 0x808080);
    // The four lines run round the bar one pixel outside it, white at left and top, black at right
    // and bottom. As Line leaves out its end point, each corner is drawn by the line that starts
    // there.
    canvas.Line({s.left - 1, s.bottom + 1}, {s.left - 1, s.top - 1}, 0xFFFFFF);
    canvas.Line({s.left - 1, s.top - 1}, {s.right + 1, s.top - 1}, 0xFFFFFF);
    canvas.Line({s.right + 1, s.top - 1}, {s.right + 1, s.bottom + 1}, 0x000000);
    canvas.Line({s.right + 1, s.bottom + 1}, {s.left - 1, s.bottom + 1}, 0x000000);
  } else {
    // Without a colour the flat bar is black.
    canvas.FillRect(s, Color == kNoHtmlColor ? 0 : Color);
  }
}
