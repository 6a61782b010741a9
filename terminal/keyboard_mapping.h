// The key map: a hash table of key texts and their values, loaded from the "AHT3"
// resource "IPVT100KEYMAP". Keys compare as whole strings, case-sensitively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The PJW/ELF hash; HashCharSetKey starts from the character code instead of 0.
uint32_t HashKey(const std::string& key);
uint32_t HashCharSetKey(const std::string& key, uint8_t ch);

class TIpKeyboardMapping {
 public:
  static constexpr size_t kBucketCount = 57;
  static constexpr size_t kMaxText = 63;

  TIpKeyboardMapping();

  // False, and nothing added, when the key is present: the first record of a key wins.
  bool Add(const std::string& key, const std::string& value);
  // The value, or an empty string.
  std::string Get(const std::string& key) const;
  bool Contains(const std::string& key) const { return Find(key) != nullptr; }
  void Clear();
  int Count() const { return count_; }

  // Fills the table from "AHT3" bytes; a table whose data is damaged stays empty.
  void LoadFromData(const uint8_t* data, size_t size);
#ifdef _WIN32
  // The RCDATA resource of that name in the module; missing or damaged: an empty table.
  void LoadFromRes(void* module, const char* resource_name);
#endif

 private:
  struct TNode {
    std::string key, value;
  };
  const TNode* Find(const std::string& key) const;

  std::vector<std::vector<TNode>> buckets_;
  int count_ = 0;
};
