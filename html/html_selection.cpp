// The selected places of each block, and a table's selected text.
#include "html/html_selection.h"

#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "html/html_table_rows.h"

namespace {

using Kind = TIpHtmlElementKind;

// The right and bottom edges are outside, so a point on the edge between two adjoining boxes
// belongs to one of them.
bool Inside(THtmlPoint p, const THtmlRect& box) {
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
}

// Objects with blocks of their own: tables.
bool HoldsBlocks(const TIpHtmlNode* node) { return dynamic_cast<const TIpHtmlNodeTABLE*>(node) != nullptr; }

// Calls `visit` for each block inside `node` that no other block inside it holds, in order.
template <class Visit>
void ForEachInnerBlock(TIpHtmlNode& node, Visit& visit) {
  TIpHtmlNodeMulti* multi = node.AsMulti();
  if (multi == nullptr) return;
  for (int i = 0; i < multi->ChildCount(); ++i) {
    TIpHtmlNode* child = multi->ChildNode(i);
    if (TIpHtmlNodeBlock* block = child->AsBlock()) {
      visit(*block);
    } else {
      ForEachInnerBlock(*child, visit);
    }
  }
}

// Where a block shows: a cell with its padding.
bool AreaHolds(TIpHtmlNodeBlock& block, THtmlPoint p) {
  if (Inside(p, block.PageRect)) return true;
  TIpHtmlNodeTableHeaderOrCell* cell = block.AsCell();
  return cell != nullptr && Inside(p, cell->PadRect);
}

}  // namespace

TIpHtmlSelection::TIpHtmlSelection(TIpHtml& doc)
    : doc_(doc), all_(doc.AllSelected), s_(doc.SelStart), e_(doc.SelEnd) {
  // With no start block (a negative x in either point, or no BODY) RangeOf gives an empty range,
  // unless everything is selected.
  if (!all_ && s_.x >= 0 && e_.x >= 0 && doc.Body != nullptr) start_ = StartIn(*doc.Body);
}

// Tries the tables under the start point before the block itself, so the innermost block that the
// selection meets wins. When nothing is met in an inner block, the search falls back to the block
// round it.
TIpHtmlNodeBlock* TIpHtmlSelection::StartIn(TIpHtmlNodeBlock& block) {
  for (TIpHtmlElement* e : block.ElementQueue) {
    if (e->Kind != Kind::ekObject || !Inside(s_, e->Box) || !HoldsBlocks(e->Owner)) continue;
    TIpHtmlNodeBlock* found = nullptr;
    auto visit = [&](TIpHtmlNodeBlock& inner) {
      if (found == nullptr && AreaHolds(inner, s_)) found = StartIn(inner);
    };
    ForEachInnerBlock(*e->Owner, visit);
    if (found != nullptr) return found;
  }
  return HitRange(block).Empty() ? nullptr : &block;
}

bool TIpHtmlSelection::WordHit(const THtmlRect& box) const {
  if (box.bottom == 0) return false;
  return Inside(s_, box) || Inside(e_, box) || PassedOver(box);
}

// Expects s_ to come before e_ as lines are read. For a box from x 10 to 50 and y 20 to 32, a
// start at (5, 25) lies before it and an end at (60, 25) after it; an end at (30, 25) does not
// pass over it, though WordHit still counts it as inside.
bool TIpHtmlSelection::PassedOver(const THtmlRect& box) const {
  // Without this test an all-zero box would count as passed over when the selection starts at the
  // page's origin.
  if (box.bottom == 0) return false;
  const bool starts_before = s_.y < box.top || (s_.y <= box.bottom && s_.x <= box.left);
  const bool ends_after = e_.y > box.bottom || (e_.y >= box.top && e_.x >= box.right);
  return starts_before && ends_after;
}

bool TIpHtmlSelection::Hits(TIpHtmlNodeBlock& block, size_t place) const {
  const TIpHtmlElement& e = *block.ElementQueue[place / 2];
  if (place % 2 == 1) return e.TrailingBlank != TIpHtmlTrailingBlank::tbNone && WordHit(doc_.TrailingBlankBox(e));
  switch (e.Kind) {
    case Kind::ekWord:
      return WordHit(e.Box);
    case Kind::ekSoftHyphen:
      return WordHit(block.ShownHyphenBox(place / 2));
    case Kind::ekObject:
      return HoldsBlocks(e.Owner) ? PassedOver(e.Box) : WordHit(e.Box);
    // Other kinds are not met themselves; they are selected only when they stand between two
    // places that are.
    default:
      return false;
  }
}

// Narrows the full range from both ends and keeps whatever lies between. With three elements
// (places 0 to 5) of which only 2 and 4 are met, the result is {2, 5}, so place 3 is in it too;
// with nothing met it is {6, 6}, which is empty. The result is kept per block, so boxes and queues
// must not change while this object is in use.
TIpHtmlSelection::Range TIpHtmlSelection::HitRange(TIpHtmlNodeBlock& block) {
  auto known = hit_ranges_.find(&block);
  if (known != hit_ranges_.end()) return known->second;
  Range range{0, 2 * block.ElementQueue.size()};
  while (range.first < range.last && !Hits(block, range.first)) ++range.first;
  while (range.last > range.first && !Hits(block, range.last - 1)) --range.last;
  hit_ranges_[&block] = range;
  return range;
}

// Climbs outwards through the enclosing blocks until it reaches start_ or runs out of parents, so
// a block that does not lie within start_ gets an empty range.
TIpHtmlSelection::Range TIpHtmlSelection::RangeOf(TIpHtmlNodeBlock& block) {
  if (all_) return {0, 2 * block.ElementQueue.size()};
  if (start_ == nullptr) return {};
  if (&block == start_) return HitRange(block);
  auto known = ranges_.find(&block);
  if (known != ranges_.end()) return known->second;
  // A block inside an object is selected where the selection meets it when the object is
  // selected in the block round it.
  Range range;
  if (TIpHtmlNodeBlock* outer = block.ParentBlock()) {
    const size_t place = PlaceOfObjectHolding(block, *outer);
    if (place != kNoPlace && RangeOf(*outer).Holds(place)) range = HitRange(block);
  }
  ranges_[&block] = range;
  return range;
}

// The start block counts as inside itself. When everything is selected there is no start block,
// and the answer is false.
bool TIpHtmlSelection::StartsInside(const TIpHtmlNodeBlock& block) const {
  for (const TIpHtmlNodeBlock* b = start_; b != nullptr; b = b->ParentBlock()) {
    if (b == &block) return true;
  }
  return false;
}

// The first request for a block maps all its objects in one pass, so a long queue is not searched
// again for the next object. Only even places occur, as an object's own place is 2 * k.
size_t TIpHtmlSelection::PlaceOf(TIpHtmlNodeBlock& block, const TIpHtmlElement* element) {
  auto known = object_places_.find(&block);
  if (known == object_places_.end()) {
    std::unordered_map<const TIpHtmlElement*, size_t> places;
    for (size_t k = 0; k < block.ElementQueue.size(); ++k) {
      if (block.ElementQueue[k]->Kind == Kind::ekObject) places.emplace(block.ElementQueue[k], 2 * k);
    }
    known = object_places_.emplace(&block, std::move(places)).first;
  }
  auto place = known->second.find(element);
  return place != known->second.end() ? place->second : kNoPlace;
}

size_t TIpHtmlSelection::PlaceOfObjectHolding(const TIpHtmlNodeBlock& inner, TIpHtmlNodeBlock& block) {
  // The table nearest round it: a list item round the table has its own element there too.
  for (TIpHtmlNode* node = inner.Parent; node != nullptr && node != &block; node = node->Parent) {
    TIpHtmlNodeAlignInline* object = node->AsAlignInline();
    if (object == nullptr || object->Element == nullptr) continue;
    const size_t place = PlaceOf(block, object->Element);
    if (place != kNoPlace) return place;
  }
  return kNoPlace;
}

// ---- A table's selected text ----

namespace {

bool EndsLine(const std::string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0; }

// Appends a line of the table's text on a line of its own.
void AppendLine(std::string& text, std::string& line) {
  while (EndsLine(line)) line.resize(line.size() - 2);
  if (line.empty()) return;
  if (!text.empty() && !EndsLine(text)) text += "\r\n";
  text += line;
  text += "\r\n";
}

}  // namespace

void TIpHtmlNodeTABLE::AppendSelection(std::string& text) {
  auto caption_line = [&](bool above) {
    // A bottom caption is passed over in the first call and any other in the second, so a caption
    // is added once, on its own side of the rows.
    if (FCaption == nullptr || (FCaption->Align == TIpHtmlVAlignment2::hva2Bottom) == above) return;
    std::string line;
    FCaption->AppendSelection(line);
    AppendLine(text, line);
  };
  caption_line(true);
  // The selected cells of a row on one line, apart by tabs.
  ForEachRow(false, [&](TIpHtmlNodeTR& row) {
    std::string line;
    for (TIpHtmlNodeTableHeaderOrCell* cell : CellsOf(row)) {
      std::string cell_text;
      cell->AppendSelection(cell_text);
      while (EndsLine(cell_text)) cell_text.resize(cell_text.size() - 2);
      // A cell with nothing selected leaves no tab behind: cells "A", "" and "C" give "A", one
      // tab, "C".
      if (cell_text.empty()) continue;
      if (!line.empty()) line += '\t';
      line += cell_text;
    }
    AppendLine(text, line);
  });
  caption_line(false);
}
