// The live colour records of a document, found by their values: an open-addressed table of
// record pointers with each record's hash beside it. A page can make a record per table
// cell (each its own BGCOLOR), and layout makes and frees them again and again, so adding
// and removing takes no allocation and compares values, not key strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct TIpHtmlPropB;

class TIpHtmlColourIndex {
 public:
  // The listed record with the same values as `values`, or nullptr.
  TIpHtmlPropB* Find(const TIpHtmlPropB& values) const;
  // Lists `record`, which must not be listed yet and must keep its values while listed.
  void Add(TIpHtmlPropB* record);
  // Takes `record` off the list; false when it was not listed.
  bool Remove(const TIpHtmlPropB* record);
  size_t size() const { return size_; }

  static bool SameValues(const TIpHtmlPropB& a, const TIpHtmlPropB& b);
  static uint32_t HashOf(const TIpHtmlPropB& values);

 private:
  struct Slot {
    TIpHtmlPropB* record;  // nullptr: a free slot
    uint32_t hash;
  };
  // Puts `slot` in the first free slot from its hash on (there is one).
  void Place(Slot slot);
  void Grow();
  std::unique_ptr<Slot[]> slots_;
  size_t capacity_ = 0, size_ = 0;
};
