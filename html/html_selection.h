// What a selection between the document's two selection points takes. The highlight and
// the copied text are both read from it, so they always cover the same words.
//
// A place of a block (a word, its trailing blank, a shown soft hyphen, an object) is met
// when its box holds one of the points or lies between them as lines are read. The
// selection starts in the innermost block round the start point that it meets anywhere
// (the BODY stands for every point beside the blocks: the page margin, below the last
// line) and takes there the places from the first to the last one it meets. An object
// among them (a table) brings in, of each of its blocks, the places from the first to the
// last one met there, and so on down. A table is met only when it lies wholly between the
// points: a selection that ends inside a table stays in the block where it started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "html/html_geometry.h"

class TIpHtml;
class TIpHtmlNode;
class TIpHtmlNodeBlock;
struct TIpHtmlElement;

class TIpHtmlSelection {
 public:
  // Place p of a block's queue is element p / 2, or for an odd p that element's trailing
  // blank.
  static constexpr size_t kNoPlace = std::numeric_limits<size_t>::max();
  struct Range {
    size_t first = 0, last = 0;  // the places first .. last - 1
    bool Empty() const { return first >= last; }
    bool Holds(size_t place) const { return place >= first && place < last; }
  };

  explicit TIpHtmlSelection(TIpHtml& doc);
  TIpHtmlSelection(const TIpHtmlSelection&) = delete;
  TIpHtmlSelection& operator=(const TIpHtmlSelection&) = delete;

  // The selected places of a block (every place when everything is selected).
  Range RangeOf(TIpHtmlNodeBlock& block);
  // True when the block where the selection starts lies inside `block`.
  bool StartsInside(const TIpHtmlNodeBlock& block) const;
  // The place of an object's element in the queue of `block`, kNoPlace when it is not there.
  size_t PlaceOf(TIpHtmlNodeBlock& block, const TIpHtmlElement* element);

 private:
  TIpHtmlNodeBlock* StartIn(TIpHtmlNodeBlock& block);
  // The place in `block`'s queue of the object that holds `inner`, a block inside it.
  size_t PlaceOfObjectHolding(const TIpHtmlNodeBlock& inner, TIpHtmlNodeBlock& block);
  Range HitRange(TIpHtmlNodeBlock& block);
  bool Hits(TIpHtmlNodeBlock& block, size_t place) const;
  // A word is met when its box holds one of the points or lies between them.
  bool WordHit(const THtmlRect& box) const;
  // Whether a box lies between the points as lines are read: it begins after the start
  // (below it, or on its line and right of it) and ends before the end (above it, or on
  // its line and left of it). An object with blocks of its own is met only so.
  bool PassedOver(const THtmlRect& box) const;

  TIpHtml& doc_;
  const bool all_;
  const THtmlPoint s_, e_;
  TIpHtmlNodeBlock* start_ = nullptr;
  std::unordered_map<const TIpHtmlNodeBlock*, Range> hit_ranges_, ranges_;
  std::unordered_map<const TIpHtmlNodeBlock*, std::unordered_map<const TIpHtmlElement*, size_t>> object_places_;
};
