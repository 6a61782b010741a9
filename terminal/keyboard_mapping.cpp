/*
 * Stores key texts and values in hash buckets, each a short list searched by full comparison.
 * LoadFromData empties the table and feeds the records to Add, and any failed read empties it
 * again, so a partly loaded table is never left behind.
 */
#include "terminal/keyboard_mapping.h"

#include "terminal/aht3_reader.h"

namespace {

// Shifts in four bits per character and folds the top four bits back into bits 4 to 7 before
// clearing them. h therefore stays below 2^28 and the next shift loses nothing. From 0, "ab" gives
// 97 * 16 + 98 = 1650, which is bucket 54 of 57.
uint32_t Hash(uint32_t h, const std::string& key) {
  for (unsigned char c : key) {
    h = (h << 4) + c;
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

}  // namespace

uint32_t HashKey(const std::string& key) { return Hash(0, key); }
uint32_t HashCharSetKey(const std::string& key, uint8_t ch) { return Hash(ch, key); }

TIpKeyboardMapping::TIpKeyboardMapping() : buckets_(kBucketCount) {}

const TIpKeyboardMapping::TNode* TIpKeyboardMapping::Find(const std::string& key) const {
  for (const TNode& node : buckets_[HashKey(key) % kBucketCount]) {
    if (node.key == key) return &node;
  }
  return nullptr;
}

bool TIpKeyboardMapping::Add(const std::string& key, const std::string& value) {
  // The key is cut before the lookup, so two keys that agree in their first 63 characters count as
  // the same key.
  const std::string stored_key = key.substr(0, kMaxText);
  if (Find(stored_key)) return false;
  buckets_[HashKey(stored_key) % kBucketCount].push_back(TNode{stored_key, value.substr(0, kMaxText)});
  ++count_;
  return true;
}

std::string TIpKeyboardMapping::Get(const std::string& key) const {
  const TNode* node = Find(key);
  return node ? node->value : std::string();
}

void TIpKeyboardMapping::Clear() {
  for (auto& bucket : buckets_) bucket.clear();
  count_ = 0;
}

void TIpKeyboardMapping::LoadFromData(const uint8_t* data, size_t size) {
  Clear();
  TAht3Reader reader(data, size);
  uint32_t count = 0;
  if (!reader.ReadHeader(count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!reader.ReadString(key) || !reader.ReadString(value)) {
      Clear();
      return;
    }
    // The result is ignored on purpose of the first-wins rule: a repeated key is skipped and
    // Count() ends below the record count.
    Add(key, value);
  }
  if (!reader.ReadTrailer()) Clear();
}
