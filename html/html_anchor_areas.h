// The rectangles that the anchors (A elements with an HREF or a NAME) of a laid-out page
// cover, gathered for all of them at once: one walk of the anchors' subtrees finds which
// words and pictures lie in which anchor, one pass over the queues of the blocks holding
// them collects their boxes. An anchor's rectangles
// are its own (merged along lines) followed by those of the anchors within it, one stretch
// of a shared array. An index by position answers which anchor of the AnchorList is the
// first under a point. Dropped whenever the layout or the anchors change.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "html/html_area_index.h"
#include "html/html_geometry.h"

class TIpHtml;
class TIpHtmlNodeA;

class TIpHtmlAnchorAreas {
 public:
  bool Known() const { return known_; }
  // Forgets everything (the next question gathers again).
  void Drop();
  // Gathers the rectangles of every anchor of the document's laid-out tree.
  void Gather(TIpHtml& document);

  // The rectangles of the anchor's words and pictures (those of the anchors within it
  // included), and of its server-side map pictures; empty for an anchor not gathered.
  std::span<const THtmlRect> Areas(const TIpHtmlNodeA& anchor) const;
  std::span<const THtmlRect> MapAreas(const TIpHtmlNodeA& anchor) const;
  // The first anchor of `anchor_list` (the list gathered with) whose rectangles hold the
  // point, or nullptr.
  TIpHtmlNodeA* AnchorAt(THtmlPoint point, const std::vector<TIpHtmlNodeA*>& anchor_list) const;

 private:
  // One anchor, in document order; its own rectangles run to the next slot's, those of the
  // anchors within it to the slot `after_nested`'s. A last slot closes the arrays.
  struct Slot {
    const TIpHtmlNodeA* anchor;
    uint32_t areas_begin, map_areas_begin, after_nested;
  };
  bool SlotOf(const TIpHtmlNodeA& anchor, uint32_t& slot) const;
  class Walk;

  bool known_ = false;
  std::vector<Slot> slots_;
  std::vector<THtmlRect> areas_, map_areas_;
  // Keyed by the position in the AnchorList.
  THtmlAreaIndex index_;
};
