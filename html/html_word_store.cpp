#include "html/html_word_store.h"

#include <cstdint>
#include <cstring>
namespace {

// The single blank, the commonest word of all, is shared: its hash, its length, itself.
struct StoredBlank {
  uint32_t hash = HtmlWordHash(" ");
  uint32_t size = 1;
  char chars[2] = {' ', 0};
};
constexpr StoredBlank kBlank;

}  // namespace

TIpHtmlWordText TIpHtmlWordStore::Store(std::string_view word) {
  if (word.empty()) return {};
  if (word == " ") return TIpHtmlWordText(kBlank.chars);
  const uint32_t hash = HtmlWordHash(word);
  const char** recent = nullptr;
  if (word.size() <= kMaxRecentWord) {
    if (!recent_) recent_ = std::make_unique<const char*[]>(kRecent);
    // The top bits of the product pick the place: the hash's low bits alone repeat more.
    recent = &recent_[(uint64_t{hash} * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits)];
    if (*recent != nullptr && TIpHtmlWordText(*recent) == word) return TIpHtmlWordText(*recent);
  }
  const size_t need = 2 * sizeof(uint32_t) + word.size();
  char* at;
  if (need > kChunk / 4) {
    // A long word gets a chunk of its own (before the current one, which stays in use).
    chunks_.insert(chunks_.end() - (chunks_.empty() ? 0 : 1), std::make_unique<char[]>(need));
    at = chunks_[chunks_.size() - (chunks_.size() == 1 ? 1 : 2)].get();
  } else {
    if (used_ + need > kChunk) {
      chunks_.push_back(std::make_unique<char[]>(kChunk));
      used_ = 0;
    }
    at = chunks_.back().get() + used_;
    used_ += need;
  }
  bytes_ += need;
  auto size = static_cast<uint32_t>(word.size());
  std::memcpy(at, &hash, sizeof hash);
  std::memcpy(at + sizeof hash, &size, sizeof size);
  char* chars = at + sizeof hash + sizeof size;
  std::memcpy(chars, word.data(), word.size());
  if (recent != nullptr) *recent = chars;
  return TIpHtmlWordText(chars);
}
