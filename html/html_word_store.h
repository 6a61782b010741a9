// The characters of a document's words, kept for as long as the document: chunks filled
// front to back, each word after its hash and length. Elements refer to their words (TIpHtmlWordText)
// and never free them; the store frees all at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "html/html_element.h"

class TIpHtmlWordStore {
 public:
  static constexpr size_t kChunk = size_t{1} << 16;
  // A short word stored lately is stored once: the last one stored of each of kRecent
  // places (by hash) is handed out again for an equal word, so a page's recurring words
  // share their characters.
  static constexpr size_t kRecentBits = 12, kRecent = size_t{1} << kRecentBits, kMaxRecentWord = 32;
  TIpHtmlWordText Store(std::string_view word);
  size_t Bytes() const { return bytes_; }

 private:
  std::unique_ptr<const char*[]> recent_;  // made with the first short word
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t used_ = kChunk;  // in the last chunk of kChunk bytes
  size_t bytes_ = 0;
};
