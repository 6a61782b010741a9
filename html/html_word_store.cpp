#include "html/html_word_store.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// The single blank, the commonest word of all, is shared.
alignas(4) constexpr char kBlank[] = {1, 0, 0, 0, ' ', 0};

}  // namespace

TIpHtmlWordText TIpHtmlWordStore::Store(std::string_view word) {
  if (word.empty()) return {};
  if (word == " ") return TIpHtmlWordText(kBlank + sizeof(uint32_t));
  const char** recent = nullptr;
  if (word.size() <= kMaxRecentWord) {
    if (!recent_) recent_ = std::make_unique<const char*[]>(kRecent);
    recent = &recent_[std::hash<std::string_view>()(word) & (kRecent - 1)];
    if (*recent != nullptr && TIpHtmlWordText(*recent) == word) return TIpHtmlWordText(*recent);
  }
  const size_t need = sizeof(uint32_t) + word.size();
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
  std::memcpy(at, &size, sizeof size);
  std::memcpy(at + sizeof size, word.data(), word.size());
  if (recent != nullptr) *recent = at + sizeof size;
  return TIpHtmlWordText(at + sizeof size);
}
