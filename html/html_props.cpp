/*
 * Keeps text properties in shared, use-counted records: PropA holds the font values, PropB the
 * colours, alignment and other settings. A TIpHtmlProps points at one record of each kind. A
 * setter never edits a shared record; it changes a copy, asks the store for a record with those
 * values and moves its pointer there. The new record's use is counted before the old one is
 * released. Unused PropB records are deleted at once, while PropA records stay for the life of the
 * store.
 */
#include "html/html_props.h"

#include <algorithm>
#include <cstring>

#include "html/html_document.h"
#include "html/html_exception.h"

namespace {

template <class T>
void AppendRaw(std::string& key, const T& value) {
  // The bytes are compared as they are, so this suits plain values without padding.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

[[noreturn]] void InternalError() { throw EIpHtmlException("Internal error"); }

}  // namespace

void TIpHtmlPropA::SetKnownSizeOfSpace(THtmlSize size) {
  // A font whose space measures nothing (a tiny or odd substitute font) still lays out.
  if (size.cx <= 0) size.cx = 1;
  KnownSizeOfSpace = size;
  SizeOfSpaceKnown = true;
}

// The store itself holds one use of each first record, so balanced releases never bring the first
// PropB down to zero and delete it.
TIpHtmlPropStore::TIpHtmlPropStore(TIpHtml* owner) : owner_(owner) {
  auto a = std::make_unique<TIpHtmlPropA>();
  a->UseCount = 1;
  font_index_.emplace(KeyOf(*a), a.get());
  font_records_.push_back(std::move(a));
  auto* b = new TIpHtmlPropB();
  b->UseCount = 1;
  b->Owner = owner_;
  colour_index_.Add(b);
  colour_records_.push_back(b);
}

TIpHtmlPropStore::~TIpHtmlPropStore() {
  // PropB records are held by plain pointers and need deleting here; the font records free
  // themselves.
  for (TIpHtmlPropB* b : colour_records_) delete b;
}

// The name comes last because its length varies; after the fixed-size fields it cannot run into
// another value. The result refers to a shared buffer that the next call overwrites.
const std::string& TIpHtmlPropStore::KeyOf(const TIpHtmlPropA& r) {
  std::string& key = key_;
  key.clear();
  AppendRaw(key, r.FontStyle);
  AppendRaw(key, r.FontSize);
  AppendRaw(key, r.BaseFontSize);
  key += r.FontName;
  return key;
}

TIpHtmlPropA* TIpHtmlPropStore::FindOrAddA(const TIpHtmlPropA& values) {
  const std::string& key = KeyOf(values);
  auto found = font_index_.find(key);
  if (found != font_index_.end()) return found->second;
  // Only the four font values are copied, so the new record starts without measurements. The
  // caller adds the use.
  auto record = std::make_unique<TIpHtmlPropA>();
  record->BaseFontSize = values.BaseFontSize;
  record->FontSize = values.FontSize;
  record->FontName = values.FontName;
  record->FontStyle = values.FontStyle;
  TIpHtmlPropA* raw = record.get();
  font_records_.push_back(std::move(record));
  font_index_.emplace(key, raw);
  return raw;
}

TIpHtmlPropB* TIpHtmlPropStore::FindOrAddB(const TIpHtmlPropB& values) {
  if (TIpHtmlPropB* found = colour_index_.Find(values)) return found;
  auto record = std::make_unique<TIpHtmlPropB>(values);
  // The copy brought along the use count of the record it was made from.
  record->UseCount = 0;
  record->Owner = owner_;
  record->StoreSlot = colour_records_.size();
  // Room is made before the index learns of the record, so the push_back below cannot fail and
  // leave the index with a freed pointer. A full list of 10 asks for 28.
  if (colour_records_.size() == colour_records_.capacity()) colour_records_.reserve(colour_records_.size() * 2 + 8);
  colour_index_.Add(record.get());
  colour_records_.push_back(record.get());
  return record.release();
}

void TIpHtmlPropStore::ReleaseA(TIpHtmlPropA* record) {
  // Font records stay listed until the document goes.
  --record->UseCount;
}

void TIpHtmlPropStore::ReleaseB(TIpHtmlPropB* record) {
  if (record->UseCount <= 0) InternalError();
  if (record->UseCount > 1) {
    --record->UseCount;
    return;
  }
  size_t index = record->StoreSlot;
  if (index >= colour_records_.size() || colour_records_[index] != record) InternalError();
  record->UseCount = 0;
  // The last record fills the gap, so removal needs no shifting: with four records, releasing slot
  // 1 moves the one in slot 3 there and updates its StoreSlot. If the record is itself the last,
  // it is simply popped.
  colour_records_[index] = colour_records_.back();
  colour_records_[index]->StoreSlot = index;
  colour_records_.pop_back();
  // Must come before the delete, as the index is handed the record itself.
  colour_index_.Remove(record);
  delete record;
}

// Drops only what was measured; the font values and the pointers to the records stay valid.
void TIpHtmlPropStore::ResetMeasurements() {
  for (auto& record : font_records_) {
    record->SizeOfSpaceKnown = false;
    record->TmHeight = 0;
    record->WordExtents.clear();
  }
}

TIpHtmlProps::TIpHtmlProps(TIpHtmlPropStore& store) : PropA(store.InitialA()), PropB(store.InitialB()) {
  ++PropA->UseCount;
  ++PropB->UseCount;
}

// The store is reached through PropB, so callers fetch it before they release that record.
TIpHtmlPropStore& TIpHtmlProps::Store() const { return PropB->Owner->PropStore(); }

TIpHtmlProps::~TIpHtmlProps() {
  TIpHtmlPropStore& store = Store();
  store.ReleaseA(PropA);
  try {
    store.ReleaseB(PropB);
  } catch (...) {
    // A destructor cannot report; the count was already inconsistent.
  }
}

// Shares the source's records instead of copying values, so the store that owns them must outlive
// this object. Assigning an object to itself changes nothing.
void TIpHtmlProps::Assign(const TIpHtmlProps& source) {
  TIpHtmlPropStore& store = Store();
  if (source.PropA != PropA) {
    ++source.PropA->UseCount;
    store.ReleaseA(PropA);
    PropA = source.PropA;
  }
  if (source.PropB != PropB) {
    ++source.PropB->UseCount;
    TIpHtmlPropB* old = PropB;
    PropB = source.PropB;
    store.ReleaseB(old);
  }
}

template <class Change>
void TIpHtmlProps::ChangeA(Change change) {
  // Copied field by field to leave out the cached measurements, which belong to the old font.
  TIpHtmlPropA values;
  values.BaseFontSize = PropA->BaseFontSize;
  values.FontSize = PropA->FontSize;
  values.FontName = PropA->FontName;
  values.FontStyle = PropA->FontStyle;
  // The change reports false when the value is already set, which saves the lookup.
  if (!change(values)) return;
  TIpHtmlPropStore& store = Store();
  TIpHtmlPropA* target = store.FindOrAddA(values);
  if (target == PropA) return;
  ++target->UseCount;
  store.ReleaseA(PropA);
  PropA = target;
}

template <class Change>
void TIpHtmlProps::ChangeB(Change change) {
  TIpHtmlPropB values = *PropB;
  if (!change(values)) return;
  TIpHtmlPropStore& store = Store();
  TIpHtmlPropB* target = store.FindOrAddB(values);
  if (target == PropB) return;
  ++target->UseCount;
  TIpHtmlPropB* old = PropB;
  // The pointer moves first, so that if ReleaseB throws, this object already refers to its new,
  // counted record.
  PropB = target;
  store.ReleaseB(old);
}

#define HTML_PROP_SETTER(Which, Name, Type)            \
  void TIpHtmlProps::Set##Name(Type value) {            \
    Change##Which([&](auto& r) {                        \
      if (r.Name == value) return false;                \
      r.Name = value;                                   \
      return true;                                      \
    });                                                 \
  }

// The letter picks the record that changes. Setting a colour therefore leaves the font record and
// its measurements untouched.
HTML_PROP_SETTER(A, BaseFontSize, int32_t)
HTML_PROP_SETTER(A, FontName, const std::string&)
HTML_PROP_SETTER(A, FontStyle, uint8_t)
HTML_PROP_SETTER(B, FontBaseline, int32_t)
HTML_PROP_SETTER(B, FontColor, TColor)
HTML_PROP_SETTER(B, VAlignment, TIpHtmlVAlign3)
HTML_PROP_SETTER(B, LinkColor, TColor)
HTML_PROP_SETTER(B, VLinkColor, TColor)
HTML_PROP_SETTER(B, ALinkColor, TColor)
HTML_PROP_SETTER(B, BgColor, TColor)
HTML_PROP_SETTER(B, Preformatted, bool)
HTML_PROP_SETTER(B, NoBreak, bool)
#undef HTML_PROP_SETTER

void TIpHtmlProps::SetFontSize(int32_t value) {
  // Sizes below 1 are raised, so 0 and -3 both become 1.
  if (value < 1) value = 1;
  ChangeA([&](TIpHtmlPropA& r) {
    if (r.FontSize == value) return false;
    r.FontSize = value;
    return true;
  });
}

void TIpHtmlProps::SetAlignment(TIpHtmlAlign value) {
  // haDefault means no alignment was given, so the present one stays.
  if (value == TIpHtmlAlign::haDefault) return;
  ChangeB([&](TIpHtmlPropB& r) {
    if (r.Alignment == value) return false;
    r.Alignment = value;
    return true;
  });
}
