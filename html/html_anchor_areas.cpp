#include "html/html_anchor_areas.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "html/html_document.h"
#include "html/html_node_classes.h"

namespace {

constexpr uint32_t kNoSlot = UINT32_MAX;

// A rectangle reported for the anchor in a slot, in the order the queues hold them.
struct Reported {
  uint32_t slot;
  THtmlRect rect;
};

// The innermost anchor of a text or picture node: an open-addressing table of the nodes
// (one allocation, however many links a page has).
class OwnerTable {
 public:
  struct Owner {
    const TIpHtmlNode* node = nullptr;
    uint32_t slot = kNoSlot;  // the innermost anchor around it
    bool map_picture = false;  // a server-side map picture
  };

  // Made once every owner is known.
  explicit OwnerTable(const std::vector<Owner>& owners) {
    size_t capacity = 16;
    shift_ = 60;
    while (capacity < 2 * owners.size()) {
      capacity *= 2;
      --shift_;
    }
    mask_ = capacity - 1;
    table_.resize(capacity);
    for (const Owner& owner : owners) {
      size_t i = Hash(owner.node);
      while (table_[i].node != nullptr) i = (i + 1) & mask_;
      table_[i] = owner;
    }
  }
  const Owner* Find(const TIpHtmlNode* node) const {
    for (size_t i = Hash(node);; i = (i + 1) & mask_) {
      if (table_[i].node == node) return &table_[i];
      if (table_[i].node == nullptr) return nullptr;
    }
  }

 private:
  // The top bits of the address times the golden ratio.
  size_t Hash(const TIpHtmlNode* node) const {
    return static_cast<size_t>(uint64_t{reinterpret_cast<uintptr_t>(node)} * 0x9E3779B97F4A7C15u >> shift_);
  }
  std::vector<Owner> table_;
  size_t mask_ = 0;
  unsigned shift_ = 60;
};

}  // namespace

// Where the words and pictures of the anchors are: a walk of each anchor's subtree, the
// anchors (those with an HREF or a NAME) numbered in document order within it.
class TIpHtmlAnchorAreas::Walk {
 public:
  // An anchor already numbered by the walk of an anchor around it.
  bool Walked(const TIpHtmlNodeA& anchor) const {
    return anchor.area_slot_ < anchors.size() && anchors[anchor.area_slot_] == &anchor;
  }
  // Whether a node lies in an anchor, and the nearest block around it (the last answer is
  // kept: links are mostly siblings).
  bool InsideAnchor(TIpHtmlNode* node, TIpHtmlNodeBlock*& block) {
    if (node != asked_) {
      asked_ = node;
      inside_ = false;
      asked_block_ = nullptr;
      for (TIpHtmlNode* n = node; n != nullptr && !inside_; n = n->Parent) {
        inside_ = Listed(n);
        if (asked_block_ == nullptr) asked_block_ = n->AsBlock();
      }
    }
    block = asked_block_;
    return inside_;
  }
  // Numbers the anchors of the subtree, records the innermost anchor of every text and
  // picture node in it, and the blocks (`block` the nearest around the node) that hold
  // their elements.
  void Visit(TIpHtmlNode* node, uint32_t innermost, TIpHtmlNodeBlock* block) {
    if (Listed(node)) {
      TIpHtmlNodeA& anchor = *node->AsAnchor();
      uint32_t slot = static_cast<uint32_t>(anchors.size());
      anchor.area_slot_ = slot;
      anchors.push_back(&anchor);
      outer.push_back(innermost);
      after_nested.push_back(kNoSlot);
      VisitChildren(anchor, slot, block);
      after_nested[slot] = static_cast<uint32_t>(anchors.size());
      return;
    }
    if (dynamic_cast<TIpHtmlNodeText*>(node) != nullptr) {
      AddOwner({node, innermost, false}, block);
    } else if (auto* image = dynamic_cast<TIpHtmlNodeIMG*>(node)) {
      AddOwner({node, innermost, image->IsMap}, block);
    }
    if (TIpHtmlNodeMulti* multi = node->AsMulti()) {
      if (TIpHtmlNodeBlock* inner = node->AsBlock()) block = inner;
      VisitChildren(*multi, innermost, block);
    }
  }

  std::vector<TIpHtmlNodeA*> anchors;
  std::vector<uint32_t> outer, after_nested;
  std::vector<OwnerTable::Owner> owners;
  // In the order first met.
  std::vector<TIpHtmlNodeBlock*> blocks;

 private:
  static bool Listed(TIpHtmlNode* node) {
    const TIpHtmlNodeA* anchor = node->AsAnchor();
    return anchor != nullptr && (anchor->HasRef() || !anchor->Name().empty());
  }
  void VisitChildren(TIpHtmlNodeMulti& node, uint32_t innermost, TIpHtmlNodeBlock* block) {
    for (int i = 0, n = node.ChildCount(); i < n; ++i) Visit(node.ChildNode(i), innermost, block);
  }
  void AddOwner(const OwnerTable::Owner& owner, TIpHtmlNodeBlock* block) {
    owners.push_back(owner);
    if (block != nullptr && block != last_block_ && block_set_.insert(block).second) blocks.push_back(block);
    last_block_ = block;
  }

  const TIpHtmlNode* asked_ = nullptr;
  bool inside_ = false;
  TIpHtmlNodeBlock* asked_block_ = nullptr;
  const TIpHtmlNodeBlock* last_block_ = nullptr;
  std::unordered_set<const TIpHtmlNodeBlock*> block_set_;
};

namespace {

// Appends a rectangle, merged into the one before when that is the same slot's and it
// continues it along the line.
void Report(std::vector<Reported>& list, uint32_t slot, const THtmlRect& r) {
  if (r.IsZero()) return;
  if (!list.empty()) {
    Reported& last = list.back();
    if (last.slot == slot && r.left == last.rect.right && r.top == last.rect.top && r.bottom == last.rect.bottom) {
      last.rect.right = r.right;
      return;
    }
  }
  list.push_back({slot, r});
}

// One pass over the queues: each box goes to the innermost anchor of its word or picture.
void ReportBoxes(const TIpHtml& document, std::vector<OwnerTable::Owner>& owner_list,
                 const std::vector<TIpHtmlNodeBlock*>& blocks, std::vector<Reported>& reported,
                 std::vector<Reported>& map_reported) {
  const OwnerTable owners(owner_list);
  // A word and its trailing blank at least, mostly one rectangle after merging.
  reported.reserve(owner_list.size() + owner_list.size() / 4);
  owner_list = {};
  for (TIpHtmlNodeBlock* block : blocks) {
    const TIpHtmlNode* last_owner = nullptr;
    const OwnerTable::Owner* owner = nullptr;
    for (TIpHtmlElement* e : block->ElementQueue) {
      if (e->Owner == nullptr) continue;
      if (e->Owner != last_owner) {
        last_owner = e->Owner;
        owner = owners.Find(e->Owner);
      }
      if (owner == nullptr) continue;
      Report(reported, owner->slot, e->Box);
      if (e->TrailingBlank != TIpHtmlTrailingBlank::tbNone) Report(reported, owner->slot, document.TrailingBlankBox(*e));
      if (owner->map_picture) Report(map_reported, owner->slot, e->Box);
    }
  }
}

// The reported rectangles grouped by slot (in their order within each slot), each group
// merged along lines: `begin[s]` is where slot s's rectangles start (size: slots + 1).
void Group(const std::vector<Reported>& reported, size_t slots, std::vector<THtmlRect>& out,
           std::vector<uint32_t>& begin) {
  begin.assign(slots + 1, 0);
  for (const Reported& r : reported) ++begin[r.slot + 1];
  for (size_t s = 0; s < slots; ++s) begin[s + 1] += begin[s];
  std::vector<uint32_t> next(begin.begin(), begin.end() - 1);
  std::vector<THtmlRect> grouped(reported.size());
  for (const Reported& r : reported) grouped[next[r.slot]++] = r.rect;
  // Rectangles of one anchor met apart (another anchor's between them) may join now.
  out.clear();
  out.reserve(grouped.size());
  for (size_t s = 0; s < slots; ++s) {
    uint32_t first = static_cast<uint32_t>(out.size());
    for (uint32_t k = begin[s]; k < begin[s + 1]; ++k) {
      const THtmlRect& r = grouped[k];
      if (out.size() > first) {
        THtmlRect& last = out.back();
        if (r.left == last.right && r.top == last.top && r.bottom == last.bottom) {
          last.right = r.right;
          continue;
        }
      }
      out.push_back(r);
    }
    begin[s] = first;
  }
  begin[slots] = static_cast<uint32_t>(out.size());
  out.shrink_to_fit();
}

}  // namespace

void TIpHtmlAnchorAreas::Drop() {
  if (!known_) return;
  known_ = false;
  slots_.clear();
  slots_.shrink_to_fit();
  areas_.clear();
  areas_.shrink_to_fit();
  map_areas_.clear();
  map_areas_.shrink_to_fit();
  index_.Clear();
}

void TIpHtmlAnchorAreas::Gather(TIpHtml& document) {
  Drop();
  known_ = true;
  // The walk starts at every anchor that lies in no other; the page's other nodes and
  // blocks are left alone.
  Walk walk;
  auto start = [&walk](TIpHtmlNodeA* anchor) {
    TIpHtmlNodeBlock* block = nullptr;
    if (!walk.Walked(*anchor) && !walk.InsideAnchor(anchor->Parent, block)) walk.Visit(anchor, kNoSlot, block);
  };
  for (TIpHtmlNodeA* anchor : document.AnchorList) start(anchor);
  for (const auto& [name, anchor] : document.NameList) start(anchor);
  const size_t slots = walk.anchors.size();
  if (slots == 0) return;

  std::vector<Reported> reported, map_reported;
  ReportBoxes(document, walk.owners, walk.blocks, reported, map_reported);
  std::vector<uint32_t> areas_begin, map_areas_begin;
  Group(reported, slots, areas_, areas_begin);
  reported = {};
  Group(map_reported, slots, map_areas_, map_areas_begin);
  slots_.resize(slots + 1);
  for (size_t s = 0; s <= slots; ++s) {
    slots_[s] = {s < slots ? walk.anchors[s] : nullptr, areas_begin[s], map_areas_begin[s],
                 s < slots ? walk.after_nested[s] : static_cast<uint32_t>(slots)};
  }

  // The index: a rectangle of an anchor lies in the anchors around it too, and the first of
  // them in the AnchorList is the one a point over it finds.
  std::vector<uint32_t> key(slots, THtmlAreaIndex::kNone);
  const std::vector<TIpHtmlNodeA*>& anchor_list = document.AnchorList;
  for (size_t k = 0; k < anchor_list.size(); ++k) {
    uint32_t slot = 0;
    if (SlotOf(*anchor_list[k], slot)) key[slot] = std::min(key[slot], static_cast<uint32_t>(k));
  }
  index_.Reserve(areas_.size());
  for (size_t s = 0; s < slots; ++s) {
    if (walk.outer[s] != kNoSlot) key[s] = std::min(key[s], key[walk.outer[s]]);
    if (key[s] == THtmlAreaIndex::kNone) continue;
    for (uint32_t r = slots_[s].areas_begin; r < slots_[s + 1].areas_begin; ++r) index_.Add(areas_[r], key[s]);
  }
  index_.Build();
}

bool TIpHtmlAnchorAreas::SlotOf(const TIpHtmlNodeA& anchor, uint32_t& slot) const {
  slot = anchor.area_slot_;
  return slot + 1 < slots_.size() && slots_[slot].anchor == &anchor;
}

std::span<const THtmlRect> TIpHtmlAnchorAreas::Areas(const TIpHtmlNodeA& anchor) const {
  uint32_t slot = 0;
  if (!SlotOf(anchor, slot)) return {};
  const Slot& s = slots_[slot];
  return std::span<const THtmlRect>(areas_).subspan(s.areas_begin, slots_[s.after_nested].areas_begin - s.areas_begin);
}

std::span<const THtmlRect> TIpHtmlAnchorAreas::MapAreas(const TIpHtmlNodeA& anchor) const {
  uint32_t slot = 0;
  if (!SlotOf(anchor, slot)) return {};
  const Slot& s = slots_[slot];
  return std::span<const THtmlRect>(map_areas_)
      .subspan(s.map_areas_begin, slots_[s.after_nested].map_areas_begin - s.map_areas_begin);
}

TIpHtmlNodeA* TIpHtmlAnchorAreas::AnchorAt(THtmlPoint point, const std::vector<TIpHtmlNodeA*>& anchor_list) const {
  uint32_t key = index_.Find(point);
  return key < anchor_list.size() ? anchor_list[key] : nullptr;
}
