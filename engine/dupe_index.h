// Hash index over the entries of a duplicate database: it maps a hash to the positions of
// the entries (0-based, as the database numbers them), so that a look-up costs the same
// for 1,000 entries as for 200,000. The entries themselves stay in the database's
// oldest-first order; the index only remembers where they are. Each slot keeps 32 bits of
// the hash beside the position, so that a look-up touches an entry only when those match.
#pragma once

#include <cstdint>
#include <vector>

class TDupeIndex {
 public:
  void Clear();
  // Makes room for count positions without growing on the way.
  void Reserve(size_t count);
  size_t Count() const { return count_; }

  // True when some position p with that hash satisfies equal(p).
  template <class Equal>
  bool Contains(uint64_t hash, Equal&& equal) const {
    if (slots_.empty()) return false;
    const uint32_t tag = Tag(hash);
    for (size_t i = Home(tag);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.position == kEmpty) return false;
      if (slot.tag == tag && slot.position != kDeleted && equal(slot.position - kFirstPosition)) return true;
    }
  }

  // Adds a position; grows the table when it fills. Positions stay below 2^32 - 2.
  void Insert(uint64_t hash, uint32_t position);
  // Removes a position added with the same hash; nothing when it is absent.
  void Erase(uint64_t hash, uint32_t position);

 private:
  struct Slot {
    uint32_t tag;
    uint32_t position;  // kEmpty, kDeleted or position + kFirstPosition
  };
  static constexpr uint32_t kEmpty = 0;
  static constexpr uint32_t kDeleted = 1;
  static constexpr uint32_t kFirstPosition = 2;

  // The slot keeps 32 bits of the hash; the home slot is derived from them alone, so the
  // table can be rebuilt from its slots.
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }
  size_t Home(uint32_t tag) const { return static_cast<size_t>(tag * 0x9E3779B97F4A7C15ull >> 32) & mask_; }
  void Rebuild(size_t capacity);

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
  size_t used_ = 0;  // live and deleted slots
};
